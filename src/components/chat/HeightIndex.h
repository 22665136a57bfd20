#pragma once

#include <QtGlobal>
#include <vector>

// Row heights of a long list with prefix sums in a Fenwick tree: changing one height, the offset of
// a row and the row at an offset all cost O(log n), so a list of 100,000 rows can be measured lazily
// as rows come into view without re-adding every height.
class HeightIndex
{
public:
    void assign(std::vector<int> heights);
    int size() const { return static_cast<int>(m_heights.size()); }
    int height(int row) const { return m_heights[static_cast<size_t>(row)]; }
    void set(int row, int height);
    // Sum of the heights of rows [0, row).
    qint64 prefix(int row) const;
    qint64 total() const { return prefix(size()); }
    // The row whose span [prefix(row), prefix(row + 1)) holds offset: 0 below the start, size() at or
    // past the end.
    int rowAt(qint64 offset) const;

private:
    std::vector<int> m_heights;
    std::vector<qint64> m_tree; // 1-based Fenwick tree over m_heights
};
