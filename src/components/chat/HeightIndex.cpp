/*
 * Keeps the row heights next to a 1-based Fenwick tree of their sums. assign builds the tree in
 * one linear pass, set pushes a change up the tree, prefix walks down it, and rowAt descends it by
 * powers of two.
 */
#include "components/chat/HeightIndex.h"

void HeightIndex::assign(std::vector<int> heights)
{
    m_heights = std::move(heights);
    const size_t n = m_heights.size();
    m_tree.assign(n + 1, 0);
    for (size_t i = 1; i <= n; ++i) {
        m_tree[i] += m_heights[i - 1];
        // ~i + 1 is the two's complement of i, so i & (~i + 1) is its lowest set bit. Each node
        // hands its finished sum to i plus that bit: node 6 adds into node 8.
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n)
            m_tree[parent] += m_tree[i];
    }
}

void HeightIndex::set(int row, int height)
{
    const qint64 delta = height - m_heights[static_cast<size_t>(row)];
    if (delta == 0)
        return;
    m_heights[static_cast<size_t>(row)] = height;
    for (size_t i = static_cast<size_t>(row) + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += delta;
}

qint64 HeightIndex::prefix(int row) const
{
    qint64 sum = 0;
    // row is clamped to [0, size()], so negative rows give 0 and rows past the end give the total.
    for (size_t i = static_cast<size_t>(qBound(0, row, size())); i > 0; i -= i & (~i + 1))
        sum += m_tree[i];
    return sum;
}

int HeightIndex::rowAt(qint64 offset) const
{
    if (offset < 0)
        return 0;
    const size_t n = m_heights.size();
    size_t step = 1;
    while (step * 2 <= n)
        step *= 2;
    size_t pos = 0;
    qint64 rest = offset;
    for (; step > 0; step /= 2) {
        // A node is taken only when its whole span fits in what remains. pos ends as the number of
        // rows lying wholly before the offset. With heights 10 and 20, offset 15 gives row 1, and
        // so does offset 10.
        if (pos + step <= n && m_tree[pos + step] <= rest) {
            pos += step;
            rest -= m_tree[pos];
        }
    }
    return static_cast<int>(pos);
}
