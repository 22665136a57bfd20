#pragma once

#include <QImage>

// A true Gaussian blur (separable: one horizontal and one vertical pass with the sampled kernel
// reaching three sigmas), for blurring content behind a veil and for soft shadows.
class GaussianBlur
{
public:
    enum class Edge
    {
        // Pixels beyond the border repeat the border pixel: a blurred picture keeps its edges filled.
        Clamp,
        // Pixels beyond the border are transparent: a shape's blur fades out towards the edges.
        Transparent
    };

    // A blurred copy in ARGB32_Premultiplied with the image's device pixel ratio. sigma is in the
    // image's physical pixels; a sigma below a tenth of a pixel returns the image unchanged.
    static QImage blurred(const QImage &image, qreal sigma, Edge edge = Edge::Clamp);

    // The sigma that a shadow's "blur radius" stands for in the usual design notation.
    static qreal sigmaForBlurRadius(qreal blurRadius)
    {
        return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
    }
};
