#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>

// The largest difference of one colour channel between two pictures; 256
// when their sizes differ.
inline int largestDifference(QImage a, QImage b)
{
    a = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    b = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *pa = a.constScanLine(y), *pb = b.constScanLine(y);
        for (qsizetype x = 0; x < qsizetype(a.width()) * 4; ++x)
            largest = std::max(largest, std::abs(int(pa[x]) - int(pb[x])));
    }
    return largest;
}
