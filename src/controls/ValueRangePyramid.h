#pragma once
// The smallest and largest value of any run of a graph's points, found in time proportional to the
// logarithm of the run's length: each level of the pyramid holds the extremes of buckets of twice the
// points of the level below, from buckets of kBase points on. A replot of a million points then reads
// a few values per pixel column instead of every point. Made again whenever the owner's data change.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class ValueRangePyramid
{
public:
    // Made from the values of the points in their order; valueAt(i) gives point i's value.
    template <typename ValueAt> void Build(size_t count, const ValueAt& valueAt)
    {
        m_levels.clear();
        m_count = count;
        std::vector<Extremes> level(count / kBase);
        for (size_t bucket = 0; bucket < level.size(); ++bucket) {
            Extremes extremes{valueAt(bucket * kBase), valueAt(bucket * kBase)};
            for (size_t i = bucket * kBase + 1; i < (bucket + 1) * kBase; ++i) {
                extremes.Add(valueAt(i));
            }
            level[bucket] = extremes;
        }
        while (!level.empty()) {
            std::vector<Extremes> above(level.size() / 2);
            for (size_t bucket = 0; bucket < above.size(); ++bucket) {
                above[bucket] = level[2 * bucket];
                above[bucket].Add(level[2 * bucket + 1]);
            }
            m_levels.push_back(std::move(level));
            level = std::move(above);
        }
    }

    size_t GetCount() const { return m_count; }

    // The least and greatest value of the points first .. last - 1 (first < last <= GetCount()).
    template <typename ValueAt>
    std::pair<double, double> Range(size_t first, size_t last, const ValueAt& valueAt) const
    {
        Extremes extremes{valueAt(first), valueAt(first)};
        // The points before the first whole bucket and after the last one one by one, the buckets
        // between from the highest level whose buckets fit.
        size_t from = first;
        while (from < last && from % kBase != 0) {
            extremes.Add(valueAt(from++));
        }
        size_t to = last;
        while (to > from && to % kBase != 0) {
            extremes.Add(valueAt(--to));
        }
        size_t lo = from / kBase;
        size_t hi = to / kBase;
        for (size_t level = 0; lo < hi && level < m_levels.size(); ++level) {
            const std::vector<Extremes>& buckets = m_levels[level];
            if (lo % 2 != 0) {
                extremes.Add(buckets[lo++]);
            }
            if (hi % 2 != 0) {
                extremes.Add(buckets[--hi]);
            }
            lo /= 2;
            hi /= 2;
        }
        return {extremes.least, extremes.greatest};
    }

private:
    static constexpr size_t kBase = 16; // points in a bucket of the lowest level

    struct Extremes
    {
        double least = 0;
        double greatest = 0;

        void Add(double value)
        {
            least = value < least ? value : least;
            greatest = value > greatest ? value : greatest;
        }
        void Add(const Extremes& other)
        {
            least = other.least < least ? other.least : least;
            greatest = other.greatest > greatest ? other.greatest : greatest;
        }
    };

    size_t m_count = 0;
    std::vector<std::vector<Extremes>> m_levels; // level 0: buckets of kBase points
};
