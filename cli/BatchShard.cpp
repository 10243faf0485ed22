#include "BatchShard.h"

#include <cstdint>
#include <string_view>

namespace varnelio {

std::string ShardKey(const BatchJob& job) {
    const std::string_view photo = job.photo;
    const std::size_t slash = photo.find_last_of('/');
    const std::string name(slash == std::string_view::npos ? photo : photo.substr(slash + 1));
    const std::string subfolder = job.folder ? job.folder->Subfolder() : "";
    return subfolder.empty() ? name : subfolder + "/" + name;
}

int ShareOf(const std::string& key, int count) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : key) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }
    return static_cast<int>(hash % static_cast<std::uint64_t>(count)) + 1;
}

BatchPlan TakeShare(BatchPlan plan, BatchShard shard) {
    if (shard.count == 1) {
        return plan;
    }
    std::vector<bool> ours(plan.jobs.size(), false);
    for (const std::vector<int>& group : plan.groups) {
        const auto first = static_cast<std::size_t>(group.front());
        const bool taken =
            plan.jobs[first].unreadFolder || ShareOf(ShardKey(plan.jobs[first]), shard.count) == shard.index;
        for (const int i : group) {
            ours[static_cast<std::size_t>(i)] = taken;
        }
    }
    BatchPlan share;
    std::vector<int> newIndex(plan.jobs.size(), -1);
    for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
        if (ours[i]) {
            newIndex[i] = static_cast<int>(share.jobs.size());
            share.jobs.push_back(std::move(plan.jobs[i]));
        }
    }
    for (std::vector<int>& group : plan.groups) {
        if (!ours[static_cast<std::size_t>(group.front())]) {
            continue;
        }
        for (int& i : group) {
            i = newIndex[static_cast<std::size_t>(i)];
        }
        share.groups.push_back(std::move(group));
    }
    return share;
}

} // namespace varnelio
