/*
 * Reduces a job to a text key, hashes the key and maps the hash to a share number; BatchPlanShare
 * wraps these steps in the function it gives the planner.
 */
#include "cli/BatchShard.h"

#include "platform/core/FilePaths.h"

#include <cstdint>
#include <string_view>

namespace varnelio {

std::string ShardKey(const BatchJob& job) {
    const std::string_view photo = job.photo;
    const std::size_t slash = LastPathDelimiter(photo);
    const std::string name(slash == std::string_view::npos ? photo : photo.substr(slash + 1));
    const std::string subfolder = job.folder ? job.folder->Subfolder() : "";
    return subfolder.empty() ? name : subfolder + "/" + name;
}

int ShareOf(const std::string& key, int count) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : key) {
        // Without the cast, a byte above 0x7F would be sign-extended where char is signed, and
        // machines could disagree on the share.
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }
    // With count 4, a hash of 10 leaves 2, so share 3; count must not be 0.
    return static_cast<int>(hash % static_cast<std::uint64_t>(count)) + 1;
}

PlanShare BatchPlanShare(BatchShard shard) {
    return {shard.index, shard.count,
            [count = shard.count](const BatchJob& job) { return ShareOf(ShardKey(job), count); }};
}

BatchPlan PlanShareOf(const BatchOptions& options, std::vector<BatchInput> inputs) {
    return BatchPlanner(options, BatchPlanShare(options.shard)).Plan(std::move(inputs));
}

} // namespace varnelio
