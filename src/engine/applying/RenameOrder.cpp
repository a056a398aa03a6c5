#include "engine/applying/RenameOrder_p.h"

#include "platform/NameIndex.h"
#include "platform/PathText.h"

#include <functional>
#include <queue>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace talvik {

namespace {

constexpr std::uint32_t None = NameIndex::None;

// The renames with their folders numbered and their names keyed as their folders compare them.
class RenameGraph {
public:
    RenameGraph(std::vector<PlannedRename>&& renames, const FolderFacts& facts)
        : Renames(std::move(renames))
        , Facts(facts)
        , FolderOf(Renames.size())
        , Split(Renames.size(), false)
        , Representative(Renames.size())
    {
        for (std::uint32_t i = 0; i < Renames.size(); ++i)
            Representative[i] = i;
        NumberFolders();
        FindBlockers();
        SplitCycles();
        // The views into the renames' folders go before Order moves the texts out.
        FolderPaths.clear();
    }

    // The steps, each taking its texts from the renames: an object gives its order once.
    std::vector<RenameStep> Order()
    {
        const std::size_t nodes = Renames.size() * 2;
        std::vector<std::uint32_t> indegree(nodes, 0);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
        const auto addEdge = [&edges](std::uint32_t from, std::uint32_t to) {
            if (from != to)
                edges.emplace_back(from, to);
        };
        for (std::uint32_t i = 0; i < Renames.size(); ++i) {
            if (Split[i])
                addEdge(2 * i, 2 * i + 1);
            if (Blocker[i] != None && Blocker[i] != i)
                addEdge(Start(Blocker[i]), Into(i));
            const std::uint32_t parent = FolderRename[FolderOf[i]];
            if (parent != None && parent != i)
                addEdge(Into(i), Start(parent));
        }
        std::vector<std::uint32_t> starts(nodes + 1, 0);
        for (const auto& [from, to] : edges) {
            ++starts[from + 1];
            ++indegree[to];
        }
        for (std::size_t node = 1; node <= nodes; ++node)
            starts[node] += starts[node - 1];
        std::vector<std::uint32_t> targets(edges.size());
        std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
        for (const auto& [from, to] : edges)
            targets[next[from]++] = to;

        // The smallest ready node first: nodes ready from the start come in their order, and
        // a node released by its last prerequisite joins them in its place.
        std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> released;
        std::vector<bool> done(nodes, false);
        std::vector<RenameStep> steps;
        steps.reserve(Renames.size() + Temporaries.size());
        std::uint32_t scan = 0;
        const auto exists = [this](std::uint32_t node) {
            return node % 2 == 0 ? Representative[node / 2] == node / 2 : Split[node / 2];
        };
        for (;;) {
            while (scan < nodes && (!exists(scan) || indegree[scan] != 0 || done[scan]))
                ++scan;
            std::uint32_t node = 0;
            if (!released.empty() && (scan >= nodes || released.top() < scan)) {
                node = released.top();
                released.pop();
                // The scan may have passed it on already.
                if (done[node])
                    continue;
            } else if (scan < nodes) {
                node = scan;
            } else {
                break;
            }
            done[node] = true;
            AddSteps(node, steps);
            for (std::uint32_t at = starts[node]; at < starts[node + 1]; ++at) {
                if (--indegree[targets[at]] == 0)
                    released.push(targets[at]);
            }
        }
        // Only renames that disagree with the folders they come from (one entry renamed twice)
        // can be left in a loop: they follow in their own order and fail on their own.
        for (std::uint32_t node = 0; node < nodes; ++node) {
            if (exists(node) && !done[node])
                AddSteps(node, steps);
        }
        return steps;
    }

private:
    // The node where rename i starts: a cycle done in exchanges is one node, its first rename's.
    std::uint32_t Start(std::uint32_t i) const { return 2 * Representative[i]; }
    // The node that gives rename i its new name, which is its last.
    std::uint32_t Into(std::uint32_t i) const { return Split[i] ? 2 * i + 1 : Start(i); }

    void AddSteps(std::uint32_t node, std::vector<RenameStep>& steps)
    {
        const auto cycle = Exchanged.find(node / 2);
        if (node % 2 == 0 && cycle != Exchanged.end())
            AddExchanges(cycle->second, steps);
        else
            steps.push_back(StepOf(node));
    }

    // A cycle's first entry swaps names with the second (which then has the first's old name),
    // that one with the third, and so on: each swap gives one entry its new name, the last gives
    // two.
    void AddExchanges(const std::vector<std::uint32_t>& members, std::vector<RenameStep>& steps)
    {
        const std::string pivot = Renames[members.front()].From;
        for (std::size_t j = 0; j + 1 < members.size(); ++j) {
            PlannedRename& settled = Renames[members[j]];
            PlannedRename& next = Renames[members[j + 1]];
            steps.push_back({ settled.Row, settled.Folder, pivot, std::move(settled.To) });
            // The last entry's new name is the first one's old name, the pivot.
            RenameStep swapped { next.Row, next.Folder, std::move(next.From), pivot };
            swapped.ExchangedWithPrevious = true;
            steps.push_back(std::move(swapped));
        }
    }

    // A rename's texts move into its step; of a rename in two steps, the first copies the folder
    // and takes the old name, the second the rest.
    RenameStep StepOf(std::uint32_t node)
    {
        const std::uint32_t i = node / 2;
        PlannedRename& rename = Renames[i];
        if (!Split[i])
            return { rename.Row, std::move(rename.Folder), std::move(rename.From),
                std::move(rename.To) };
        const std::string& temporary = Temporaries.at(i);
        if (node % 2 == 0)
            return { rename.Row, rename.Folder, std::move(rename.From), temporary, true, false };
        return { rename.Row, std::move(rename.Folder), temporary, std::move(rename.To), false,
            true };
    }

    NameHash KeyHash(std::uint32_t folder, std::string_view name) const
    {
        if (Facts.NamingOf(FactsFolder[folder]).Case == NameCase::Exact)
            return HashName(name);
        Facts.KeyOf(FactsFolder[folder], name, Key);
        return HashName(Key);
    }

    bool SameKey(std::uint32_t folder, std::string_view a, std::string_view b) const
    {
        if (Facts.NamingOf(FactsFolder[folder]).Case == NameCase::Exact)
            return a == b;
        return Facts.KeyOf(FactsFolder[folder], a) == Facts.KeyOf(FactsFolder[folder], b);
    }

    void NumberFolders()
    {
        std::unordered_map<std::string_view, std::uint32_t> numbers;
        for (std::size_t i = 0; i < Renames.size(); ++i) {
            const std::string& folder = Renames[i].Folder;
            const auto [found, added]
                = numbers.try_emplace(folder, static_cast<std::uint32_t>(FolderPaths.size()));
            if (added) {
                FolderPaths.push_back(folder);
                FactsFolder.push_back(Facts.FolderIndex(folder));
            }
            FolderOf[i] = found->second;
        }
    }

    // Within each folder, the rename that frees each rename's new name, if one does, and the
    // rename of each subfolder itself, which must come after every rename inside it: those name
    // it by its old path. One folder at a time, so the index of its names stays small.
    void FindBlockers()
    {
        Blocker.assign(Renames.size(), None);
        FolderRename.assign(FolderPaths.size(), None);
        const std::vector<std::vector<std::uint32_t>> subfolders = SubfoldersOf();
        std::vector<std::uint32_t> starts(FolderPaths.size() + 1, 0);
        for (const std::uint32_t folder : FolderOf)
            ++starts[folder + 1];
        for (std::size_t folder = 1; folder < starts.size(); ++folder)
            starts[folder] += starts[folder - 1];
        std::vector<std::uint32_t> order(Renames.size());
        std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
        for (std::uint32_t i = 0; i < Renames.size(); ++i)
            order[next[FolderOf[i]]++] = i;

        for (std::uint32_t folder = 0; folder < FolderPaths.size(); ++folder) {
            const std::uint32_t* begin = order.data() + starts[folder];
            const std::uint32_t* end = order.data() + starts[folder + 1];
            Sources.Reset(static_cast<std::size_t>(end - begin));
            for (const std::uint32_t* i = begin; i != end; ++i) {
                static_cast<void>(
                    Sources.Insert(KeyHash(folder, Renames[*i].From), *i, [&](std::uint32_t other) {
                        return SameKey(folder, Renames[other].From, Renames[*i].From);
                    }));
            }
            for (const std::uint32_t* i = begin; i != end; ++i) {
                Blocker[*i]
                    = Sources.Find(KeyHash(folder, Renames[*i].To), [&](std::uint32_t other) {
                          return SameKey(folder, Renames[other].From, Renames[*i].To);
                      });
            }
            for (const std::uint32_t subfolder : subfolders[folder]) {
                const std::string name = LastPathPart(FolderPaths[subfolder]);
                FolderRename[subfolder] = Sources.Find(KeyHash(folder, name),
                    [&](std::uint32_t other) { return Renames[other].From == name; });
            }
        }
    }

    // The folders of the renames that lie directly in each folder of the renames.
    std::vector<std::vector<std::uint32_t>> SubfoldersOf() const
    {
        std::vector<std::vector<std::uint32_t>> subfolders(FolderPaths.size());
        std::unordered_map<std::string_view, std::uint32_t> numbers;
        for (std::uint32_t folder = 0; folder < FolderPaths.size(); ++folder)
            numbers.emplace(FolderPaths[folder], folder);
        for (std::uint32_t folder = 0; folder < FolderPaths.size(); ++folder) {
            const std::string_view path = FolderPaths[folder];
            const auto parent = numbers.find(FolderOfPath(path));
            if (path != "/" && parent != numbers.end())
                subfolders[parent->second].push_back(folder);
        }
        return subfolders;
    }

    // Each cycle of renames that wait for one another is done in exchanges where its folder can
    // exchange names; elsewhere, and for a rename that waits for itself (a change of case alone),
    // it sends its first rename through a temporary name.
    void SplitCycles()
    {
        enum : std::uint8_t { New, OnPath, Done };
        std::vector<std::uint8_t> state(Renames.size(), New);
        std::vector<std::uint32_t> path;
        for (std::uint32_t start = 0; start < Renames.size(); ++start) {
            path.clear();
            std::uint32_t at = start;
            while (at != None && state[at] == New) {
                state[at] = OnPath;
                path.push_back(at);
                at = Blocker[at];
            }
            if (at != None && state[at] == OnPath) {
                std::uint32_t first = at;
                for (auto member = path.rbegin(); *member != at; ++member)
                    first = std::min(first, *member);
                const FolderNaming& naming = Facts.NamingOf(FactsFolder[FolderOf[first]]);
                // Where names are compared folded, an exchange would keep the cases the names
                // had; a temporary name gives each the case it asks for.
                if (Blocker[first] != first && naming.ExchangesNames
                    && naming.Case == NameCase::Exact)
                    JoinInExchanges(first);
                else
                    Split[first] = true;
            }
            for (const std::uint32_t member : path)
                state[member] = Done;
        }
        NameTemporaries();
    }

    // The members of the cycle from `first` on, each the rename that frees the one before's new
    // name, become one node, `first`'s.
    void JoinInExchanges(std::uint32_t first)
    {
        std::vector<std::uint32_t> members;
        for (std::uint32_t at = first; members.empty() || at != first; at = Blocker[at]) {
            members.push_back(at);
            Representative[at] = first;
        }
        Exchanged.emplace(first, std::move(members));
    }

    void NameTemporaries()
    {
        // Every name the renames use in the folders that get a temporary one.
        std::unordered_map<std::uint32_t, std::unordered_set<std::string>> used;
        for (std::uint32_t i = 0; i < Renames.size(); ++i) {
            if (Split[i])
                used.try_emplace(FolderOf[i]);
        }
        for (std::uint32_t i = 0; i < Renames.size(); ++i) {
            const auto names = used.find(FolderOf[i]);
            if (names == used.end())
                continue;
            names->second.insert(Facts.KeyOf(FactsFolder[FolderOf[i]], Renames[i].From));
            names->second.insert(Facts.KeyOf(FactsFolder[FolderOf[i]], Renames[i].To));
        }
        for (std::uint32_t i = 0; i < Renames.size(); ++i) {
            if (!Split[i])
                continue;
            const std::uint32_t folder = FactsFolder[FolderOf[i]];
            std::unordered_set<std::string>& taken = used[FolderOf[i]];
            const std::string base = TemporaryNamePrefix + std::to_string(Renames[i].Row);
            std::string name = base;
            for (int attempt = 2;; ++attempt) {
                const std::string key = Facts.KeyOf(folder, name);
                if (!taken.contains(key) && !Facts.Holds(folder, name)) {
                    taken.insert(key);
                    break;
                }
                name = base + "-" + std::to_string(attempt);
            }
            Temporaries.emplace(i, std::move(name));
        }
    }

    std::vector<PlannedRename> Renames;
    const FolderFacts& Facts;
    std::vector<std::uint32_t> FolderOf;
    std::vector<std::string_view> FolderPaths;
    std::vector<std::uint32_t> FactsFolder;
    std::vector<std::uint32_t> FolderRename;
    std::vector<std::uint32_t> Blocker;
    std::vector<bool> Split;
    std::unordered_map<std::uint32_t, std::string> Temporaries;
    // The renames of each cycle done in exchanges, by its first, in the order they free each
    // other's names; Representative names the first for each of them.
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> Exchanged;
    std::vector<std::uint32_t> Representative;
    NameIndex Sources;
    mutable std::string Key;
};

} // namespace

std::vector<RenameStep> OrderRenames(std::vector<PlannedRename> renames, const FolderFacts& facts)
{
    return RenameGraph(std::move(renames), facts).Order();
}

} // namespace talvik
