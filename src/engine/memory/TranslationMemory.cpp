/*
 * Implements TranslationMemory over one MemoryDatabase. Open prepares the file and opens it; when
 * the database is damaged it sets the file aside and makes a new one, once. Lookup reads a whole
 * batch in one read transaction and queues entries whose "last used" is stale; StoreService and
 * StoreHand each write in one write transaction. Every call holds Database->Lock for its whole
 * work. Statements are bound through ScopeBinding, which resets and unbinds them when it goes.
 * Queued renewals are written by SaveLastUse, when MaxPendingUse is reached, or quietly on
 * move-assignment and destruction.
 */
#include "engine/memory/TranslationMemory.h"

#include "engine/memory/TranslationMemory_p.h"

namespace talvik {

namespace {

// An entry's "last used" is renewed when a lookup finds it older than this. Renewing rewrites the
// entry's page, so the time is kept to the day: a name looked up again the same day costs no
// write.
constexpr sqlite3_int64 RenewAfterSeconds = 24 * 3600;

// Binds the scope for a run of uses of one statement; the bytes stay the caller's. Unbinds them
// again when it goes, so no statement keeps a pointer into a text that is gone. A statement that
// has no parameter for the provider ignores it.
class ScopeBinding {
public:
    // Bound is true only if every bind succeeded. sqlite3_bind_parameter_count gives the highest
    // parameter index, so a statement whose highest index is below Provider (7) skips the
    // provider.
    ScopeBinding(sqlite3_stmt* statement, const MemoryScope& scope)
        : Statement(statement)
        , Bound(BindText(statement, From, scope.From) && BindText(statement, To, scope.To)
              && (sqlite3_bind_parameter_count(statement) < Provider
                  || BindText(statement, Provider, scope.Provider)))
    {
    }
    ~ScopeBinding()
    {
        // The reset releases whatever the last step left open; clearing the bindings then drops
        // the pointers into the caller's texts.
        sqlite3_reset(Statement);
        sqlite3_clear_bindings(Statement);
    }
    ScopeBinding(const ScopeBinding&) = delete;
    ScopeBinding& operator=(const ScopeBinding&) = delete;

    sqlite3_stmt* const Statement;
    const bool Bound;
};

bool IsHand(sqlite3_stmt* statement, int column)
{
    // The origin is read as raw bytes and compared with "hand"; a NULL origin counts as not hand.
    const auto* origin = static_cast<const char*>(sqlite3_column_blob(statement, column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
    return origin != nullptr && std::string_view(origin, size) == HandOrigin;
}

} // namespace

TranslationMemory::TranslationMemory(std::unique_ptr<MemoryDatabase> database, std::string setAside)
    : Database(std::move(database))
    , SetAsideNotice(std::move(setAside))
{
}

TranslationMemory::TranslationMemory(TranslationMemory&&) noexcept = default;

TranslationMemory& TranslationMemory::operator=(TranslationMemory&& other) noexcept
{
    // Before this object takes over another's database, the renewals waiting in its own database
    // are written; self-assignment changes nothing.
    if (this != &other) {
        SaveUseQuietly();
        Database = std::move(other.Database);
        SetAsideNotice = std::move(other.SetAsideNotice);
    }
    return *this;
}

TranslationMemory::~TranslationMemory()
{
    SaveUseQuietly();
}

void TranslationMemory::SaveUseQuietly()
{
    // A moved-from object has no database, so its destructor writes nothing.
    if (Database == nullptr)
        return;
    const std::lock_guard lock(Database->Lock);
    // The result is dropped, because the renewal time is only a hint.
    static_cast<void>(WritePendingUse(*Database, false));
}

Result<void> TranslationMemory::SaveLastUse()
{
    const std::lock_guard lock(Database->Lock);
    return WritePendingUse(*Database, true);
}

const std::string& TranslationMemory::Path() const
{
    return Database->Path;
}

Result<TranslationMemory> TranslationMemory::Open(const std::string& path)
{
    using Opened = Result<TranslationMemory>;
    // PrepareMemoryFile makes the file and its folder before the first open.
    if (Result<void> prepared = PrepareMemoryFile(path); !prepared)
        return Opened::Failure(prepared.Error());
    OpenedMemory opened = OpenMemoryDatabase(path);
    std::string notice;
    if (opened.State == MemoryState::Damaged) {
        const std::string reason = std::move(opened.Reason);
        Result<std::string> aside = SetAsideDamaged(path, opened.File);
        if (!aside)
            return Opened::Failure(aside.Error());
        // The database is rebuilt only once; if the new file is damaged too, Open fails instead of
        // looping.
        if (Result<void> prepared = PrepareMemoryFile(path); !prepared)
            return Opened::Failure(prepared.Error());
        opened = OpenMemoryDatabase(path);
        if (opened.State == MemoryState::Damaged)
            return Opened::Failure("新建的翻译记忆库仍无法使用 " + path + ": " + opened.Reason);
        // An empty path from SetAsideDamaged leaves the notice empty.
        if (!aside.Value().empty())
            notice = "翻译记忆库无法使用(" + reason + "),已移至 " + aside.Value()
                + ",并新建了一个空的翻译记忆库。";
    }
    // Any state other than Ours ends here, with the reason the open gave.
    if (opened.State != MemoryState::Ours)
        return Opened::Failure(opened.Reason);
    return TranslationMemory(std::move(opened.Database), std::move(notice));
}

Result<std::vector<std::optional<MemoryAnswer>>> TranslationMemory::Lookup(
    const MemoryScope& scope, std::span<const std::string> texts)
{
    using Found = Result<std::vector<std::optional<MemoryAnswer>>>;
    // Each slot starts empty; an empty batch returns before the lock is taken or the database is
    // touched.
    std::vector<std::optional<MemoryAnswer>> found(texts.size());
    if (texts.empty())
        return found;
    const std::lock_guard lock(Database->Lock);
    // Example: with now at 1,000,000, renewBefore is 913,600; an entry last used at 900,000 is
    // queued for renewal, while one used at 950,000 is not.
    const sqlite3_int64 renewBefore = MemoryNow() - RenewAfterSeconds;
    {
        MemoryTransaction read(*Database, MemoryTransaction::Kind::Read);
        if (!read.Began())
            return Found::Failure(read.ErrorText());
        // The scope is bound once for the whole batch; only Source is rebound for each text.
        const ScopeBinding find(Database->Find.get(), scope);
        if (!find.Bound)
            return Found::Failure(read.ErrorText());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (!BindBlob(find.Statement, Source, texts[i]))
                return Found::Failure(read.ErrorText());
            const int stepped = sqlite3_step(find.Statement);
            if (stepped == SQLITE_ROW) {
                // Column 0 is the translation, 1 the origin and 2 the last-used time; only the
                // first row of each step is read.
                const bool hand = IsHand(find.Statement, 1);
                found[i] = MemoryAnswer { ColumnBytes(find.Statement, 0), hand };
                if (sqlite3_column_int64(find.Statement, 2) < renewBefore)
                    Database->Used.push_back({ scope.From, scope.To, texts[i], hand,
                        hand ? std::string() : scope.Provider });
            } else if (stepped != SQLITE_DONE) {
                return Found::Failure(read.ErrorText());
            }
            // Resetting before the next text ends this lookup even if it had more rows, so Source
            // can be rebound.
            sqlite3_reset(find.Statement);
        }
        if (Result<void> ended = read.Commit(); !ended)
            return Found::Failure(ended.Error());
    }
    // This runs after the read transaction has ended and gives up at once if the database is busy;
    // Used is emptied either way.
    if (Database->Used.size() >= MaxPendingUse)
        static_cast<void>(WritePendingUse(*Database, false));
    return found;
}

Result<void> TranslationMemory::StoreService(const MemoryScope& scope,
    std::span<const std::pair<std::string, std::string>> sourceAndTranslation)
{
    const std::lock_guard lock(Database->Lock);
    MemoryTransaction write(*Database, MemoryTransaction::Kind::Write);
    if (!write.Began())
        return Result<void>::Failure(write.ErrorText());
    const ScopeBinding put(Database->PutEntry.get(), scope);
    // Origin and Time are bound once, so the whole block shares one timestamp.
    if (!put.Bound || !BindText(put.Statement, Origin, ServiceOrigin)
        || sqlite3_bind_int64(put.Statement, Time, MemoryNow()) != SQLITE_OK)
        return Result<void>::Failure(write.ErrorText());
    for (const auto& [source, translation] : sourceAndTranslation) {
        if (translation.empty())
            continue;
        // Any failure returns before Commit. The transaction then rolls back as it goes, so none
        // of the block is stored. The error text is taken first, before the rollback replaces it.
        if (!BindBlob(put.Statement, Source, source)
            || !BindBlob(put.Statement, Translation, translation) || !StepToEnd(put.Statement))
            return Result<void>::Failure(write.ErrorText());
    }
    return write.Commit();
}

Result<void> TranslationMemory::StoreHand(
    const MemoryScope& scope, std::string_view source, std::string_view translation)
{
    const std::lock_guard lock(Database->Lock);
    MemoryTransaction write(*Database, MemoryTransaction::Kind::Write);
    if (!write.Began())
        return Result<void>::Failure(write.ErrorText());
    std::optional<std::string> service;
    {
        const ScopeBinding find(Database->FindService.get(), scope);
        if (!find.Bound || !BindBlob(find.Statement, Source, source))
            return Result<void>::Failure(write.ErrorText());
        const int stepped = sqlite3_step(find.Statement);
        if (stepped == SQLITE_ROW)
            service = ColumnBytes(find.Statement, 0);
        else if (stepped != SQLITE_DONE)
            return Result<void>::Failure(write.ErrorText());
    }
    // An empty `service` never equals the typed text. Example: if the service entry is "Paris" and
    // the user types "Paris", the hand entry is removed; with no service entry, any text that is
    // not empty is stored as a hand entry.
    if (translation.empty() || service == translation) {
        const ScopeBinding remove(Database->RemoveHand.get(), scope);
        if (!remove.Bound || !BindBlob(remove.Statement, Source, source)
            || !StepToEnd(remove.Statement))
            return Result<void>::Failure(write.ErrorText());
    } else {
        // The user's own entry is the same whichever provider's text it corrects.
        const MemoryScope hand { scope.From, scope.To, std::string() };
        const ScopeBinding put(Database->PutEntry.get(), hand);
        if (!put.Bound || !BindBlob(put.Statement, Source, source)
            || !BindText(put.Statement, Origin, HandOrigin)
            || !BindBlob(put.Statement, Translation, translation)
            || sqlite3_bind_int64(put.Statement, Time, MemoryNow()) != SQLITE_OK
            || !StepToEnd(put.Statement))
            return Result<void>::Failure(write.ErrorText());
    }
    return write.Commit();
}

} // namespace talvik
