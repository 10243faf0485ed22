#include "photo-options/QualitySearch.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace varnelio {

namespace {

double TypicalDistance(std::span<const QualityDistance> typical, int quality) {
    for (std::size_t i = 1; i < typical.size(); ++i) {
        const auto [q1, d1] = typical[i];
        if (quality <= q1) {
            const auto [q0, d0] = typical[i - 1];
            const double t = static_cast<double>(quality - q0) / (q1 - q0);
            return std::exp(std::log(d0) + t * (std::log(d1) - std::log(d0)));
        }
    }
    return typical.back().distance;
}

// The quality whose typical distance is the given one (logarithms interpolated).
double TypicalQuality(std::span<const QualityDistance> typical, double distance) {
    if (distance >= typical.front().distance) {
        return typical.front().quality;
    }
    for (std::size_t i = 1; i < typical.size(); ++i) {
        const auto [q1, d1] = typical[i];
        if (distance >= d1) {
            const auto [q0, d0] = typical[i - 1];
            return q0 + (std::log(d0) - std::log(distance)) / (std::log(d0) - std::log(d1)) * (q1 - q0);
        }
    }
    return typical.back().quality;
}

struct Trial {
    std::vector<std::uint8_t> bytes;
    double distance;
};

class DistanceSearch {
public:
    DistanceSearch(double maxDistance, std::span<const QualityDistance> typical, const QualityEncoder& encode,
                   const DistanceOf& distanceOf, const QualitiesMeasure& measureAtOnce, int atOnce)
        : maxDistance_(maxDistance), typical_(typical), encode_(encode), distanceOf_(distanceOf),
          measureAtOnce_(measureAtOnce), atOnce_(measureAtOnce ? atOnce : 1) {}

    const Trial& At(int quality, std::vector<std::uint8_t> known = {}) {
        auto it = trials_.find(quality);
        if (it == trials_.end()) {
            Trial trial = Measured(quality, std::move(known));
            it = trials_.emplace(quality, std::move(trial)).first;
            last_ = quality;
        }
        return it->second;
    }

    // The lowest quality from `lowest` to `highest` within the distance; nullopt when none is.
    std::optional<int> Lowest(int lowest, int highest) {
        int fails = lowest - 1;   // within the distance from `passes` up, not at `fails` and below
        int passes = highest + 1; // (each end measured only once a trial was there)
        std::vector<int> widths = {passes - fails};
        while (passes - fails > 1) {
            fails_ = fails;
            passes_ = passes;
            // A guess between two measured ends that did not halve the range in three steps gives
            // way to halving it. From one end, the line keeps walking: a run of qualities giving one
            // file (AV1's) would otherwise send the search far off.
            const bool bracketed = trials_.contains(fails) && trials_.contains(passes);
            const bool slow = bracketed && widths.size() > 3 && widths.back() * 2 > widths[widths.size() - 4];
            const int guess = slow ? fails + (passes - fails) / 2 : Guess(fails, passes);
            const int quality = std::clamp(guess, fails + 1, passes - 1);
            if (At(quality).distance <= maxDistance_) {
                passes = quality;
            } else {
                fails = quality;
            }
            widths.push_back(passes - fails);
        }
        passes_ = fails_; // nothing left to measure ahead for
        return passes <= highest ? std::optional<int>(passes) : std::nullopt;
    }

private:
    // A quality's bytes and distance: measured already beside an earlier one, or now (with the
    // others around it when several are measured at once).
    Trial Measured(int quality, std::vector<std::uint8_t> known) {
        if (const auto ahead = ahead_.find(quality); ahead != ahead_.end()) {
            Trial trial = std::move(ahead->second);
            ahead_.erase(ahead);
            return trial;
        }
        if (atOnce_ > 1 && known.empty()) {
            const std::vector<int> qualities = Around(quality);
            std::vector<MeasuredQuality> measured = measureAtOnce_(qualities);
            for (std::size_t i = 1; i < qualities.size(); ++i) {
                ahead_.emplace(qualities[i], Trial{std::move(measured[i].bytes), measured[i].distance});
            }
            return {std::move(measured[0].bytes), measured[0].distance};
        }
        std::vector<std::uint8_t> bytes = known.empty() ? encode_(quality) : std::move(known);
        // Neighbouring qualities may give the same file (AV1's quantisers are fewer): measured once.
        const auto same = std::find_if(trials_.begin(), trials_.end(),
                                       [&](const auto& trial) { return trial.second.bytes == bytes; });
        const double distance = same != trials_.end() ? same->second.distance : distanceOf_(bytes);
        return {std::move(bytes), distance};
    }

    // The quality, then the nearest others still inside the range searched, alternately below and
    // above, not measured yet: up to atOnce_ in all.
    std::vector<int> Around(int quality) const {
        std::vector<int> qualities = {quality};
        for (int step = 1; static_cast<int>(qualities.size()) < atOnce_ && step <= passes_ - fails_; ++step) {
            for (const int q : {quality - step, quality + step}) {
                if (static_cast<int>(qualities.size()) < atOnce_ && q > fails_ && q < passes_ &&
                    !trials_.contains(q) && !ahead_.contains(q)) {
                    qualities.push_back(q);
                }
            }
        }
        return qualities;
    }

    // Where the straight line through the logarithms of two trials' distances crosses the target.
    double Crossing(int q0, int q1) const {
        const double d0 = std::log(std::max(trials_.at(q0).distance, 1e-6));
        const double d1 = std::log(std::max(trials_.at(q1).distance, 1e-6));
        if (d0 == d1) {
            return (q0 + q1) / 2.0;
        }
        return q0 + (d0 - std::log(maxDistance_)) / (d0 - d1) * (q1 - q0);
    }

    // Between two measured ends, just above the crossing of their line, so that the next guess,
    // just below, settles the answer. From one side, the line through the two trials nearest the
    // target, or with one trial the typical curve scaled to it, aiming just past the crossing so
    // that the other side is found.
    int Guess(int fails, int passes) const {
        const bool failsMeasured = trials_.contains(fails);
        const bool passesMeasured = trials_.contains(passes);
        if (failsMeasured && passesMeasured) {
            return static_cast<int>(std::ceil(Crossing(fails, passes)));
        }
        if (trials_.size() >= 2) {
            const int nearest = failsMeasured ? fails : passes;
            const auto next =
                failsMeasured ? std::prev(trials_.find(nearest)) : std::next(trials_.find(nearest));
            const double crossing = Crossing(nearest, next->first);
            return static_cast<int>(failsMeasured ? std::ceil(crossing) : std::floor(crossing));
        }
        const double scale = last_ ? trials_.at(*last_).distance / TypicalDistance(typical_, *last_) : 1.0;
        return static_cast<int>(std::lround(TypicalQuality(typical_, maxDistance_ / std::max(scale, 1e-6))));
    }

    double maxDistance_;
    std::span<const QualityDistance> typical_;
    const QualityEncoder& encode_;
    const DistanceOf& distanceOf_;
    const QualitiesMeasure& measureAtOnce_;
    int atOnce_;
    std::map<int, Trial> trials_; // the qualities the search asked for: its steps read these alone
    std::map<int, Trial> ahead_;  // measured beside them, for steps it may take
    std::optional<int> last_;
    int fails_ = 0; // the range still searched, ends excluded
    int passes_ = 0;
};

} // namespace

FoundQuality SearchQuality(const QualityTargets& targets, int lowestQuality, int maxQuality,
                           const QualityEncoder& encode, const DistanceOf& distanceOf,
                           const QualitiesMeasure& measureAtOnce, int atOnce) {
    int highest = maxQuality;
    std::vector<std::uint8_t> highestBytes;
    if (targets.maxBytes > 0) {
        FittedJpeg fit = EncodeWithinBudget(targets.maxBytes, lowestQuality, maxQuality, encode,
                                            targets.atLeast, targets.cameraData);
        highest = fit.quality;
        highestBytes = std::move(fit.bytes);
    }
    if (targets.maxDistance <= 0) {
        return {highestBytes.empty() ? encode(highest) : std::move(highestBytes), highest, -1};
    }
    DistanceSearch search(targets.maxDistance,
                          targets.typical.empty() ? JpegOutputFormat().typicalDistances : targets.typical,
                          encode, distanceOf, measureAtOnce, atOnce);
    const std::vector<std::uint8_t> fitted = highestBytes;
    const std::optional<int> quality = search.Lowest(std::min(lowestQuality, highest), highest);
    // Sizes nearly always grow with the quality; where one does not, the budget still holds.
    if (quality && (targets.maxBytes == 0 || search.At(*quality).bytes.size() <= targets.maxBytes)) {
        const Trial& found = search.At(*quality);
        return {found.bytes, *quality, found.distance};
    }
    // None looks close enough: the highest allowed, which comes closest.
    const Trial& top = search.At(highest, fitted);
    return {top.bytes, highest, top.distance};
}

} // namespace varnelio
