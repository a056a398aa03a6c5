/*
 * Checks that LocalPathsOfUriList turns the text of a drop's uri-list into local file paths. Each
 * data row gives raw list bytes and the exact vector of paths expected, and the whole vectors are
 * compared, so order, count and byte content all matter. The long-path test checks that a single
 * address longer than 4096 bytes comes back intact.
 */
#include "support/IsolatedUserFolders.h"
#include "ui/widgets/UriList.h"

#include <QtTest>

#include <string>
#include <vector>

// QTest columns need the type registered with Qt's metatype system; without this, addColumn<Paths>
// will not compile.
Q_DECLARE_METATYPE(std::vector<std::string>)

// Reading a drop's uri-list into local paths: which addresses count as local files, how their
// percent-encoding turns into bytes, and that order and length are kept.
class UriListTest : public QObject {
    Q_OBJECT

private slots:
    void LocalFileAddressesBecomeTheirPaths_data()
    {
        using Paths = std::vector<std::string>;
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<Paths>("paths");
        const auto row = [](const char* name, const std::string& list, Paths paths) {
            QTest::newRow(name) << QByteArray::fromStdString(list) << paths;
        };
        row("no host", "file:///home/a\r\n", { "/home/a" });
        row("localhost in any case", "file://LocalHost/home/a\r\n", { "/home/a" });
        row("single slash", "file:/home/a\r\n", { "/home/a" });
        row("scheme in capitals", "FILE:///home/a\r\n", { "/home/a" });
        row("blank and CJK encoded", "file:///home/a%20b/%E6%96%87%E4%BB%B6\r\n",
            { "/home/a b/文件" });
        row("bytes that are not UTF-8", "file:///data/%B1%a8%B8%E6\r\n",
            { std::string("/data/\xb1\xa8\xb8\xe6", 10) });
        row("a percent sign without two digits stays", "file:///a%zz/b%4\r\n", { "/a%zz/b%4" });
        row("encoded percent sign", "file:///100%25\r\n", { "/100%" });
        row("trailing slash kept", "file:///home/folder/\r\n", { "/home/folder/" });
        row("order of the drop", "file:///b\r\nfile:///a\r\nfile:///c\r\n", { "/b", "/a", "/c" });
        row("LF only, no final line end", "file:///a\nfile:///b", { "/a", "/b" });
        row("comments and empty lines", "# from a file manager\r\n\r\nfile:///a\r\n\r\n", { "/a" });
        row("blanks around the address", "  file:///a \t\r\n", { "/a" });
        row("other schemes", "http://example.com/a\r\nsmb://server/share\r\nfile:///ok\r\n",
            { "/ok" });
        row("another host", "file://otherhost/home/a\r\n", Paths {});
        row("a relative path", "file:home/a\r\nfile://\r\n", Paths {});
        row("an encoded NUL byte", "file:///a%00b\r\n", Paths {});
        row("empty", "", Paths {});
    }

    void LocalFileAddressesBecomeTheirPaths()
    {
        QFETCH(QByteArray, list);
        QFETCH(std::vector<std::string>, paths);
        QCOMPARE(LocalPathsOfUriList(list.toStdString()), paths);
    }

    void LongPathsAreTakenWhole()
    {
        std::string path;
        for (int part = 0; part < 400; ++part)
            path += "/folder-" + std::to_string(part);
        // The path begins with "/", so the address takes the three-slash form with no host.
        const std::vector<std::string> paths = LocalPathsOfUriList("file://" + path + "\r\n");
        QCOMPARE(paths.size(), std::size_t(1));
        QCOMPARE(paths[0], path);
        // Parts 0 to 9 take 9 bytes each, 10 to 99 take 10, and 100 to 399 take 11. That gives 90
        // + 900 + 3300 = 4290 bytes.
        QVERIFY(paths[0].size() > 4096);
    }
};

// These tests create no widgets, so no QApplication object is made.
QTEST_APPLESS_MAIN(UriListTest)

#include "uri_list_test.moc"
