// CPHOVUDocHost: what the document asks of the window that shows its picture when the picture
// changes.
#pragma once

#include <cstdint>

// The document's view answers it (found through the document's list of views): the document
// knows neither the frame nor the view's class.
class CPHOVUDocHost {
public:
    // The main frame takes the picture's size (when there is a main frame).
    virtual void FitFrameToPicture(uint16_t width, uint16_t height) = 0;
    // The view lets go of the pixels it shares before the document writes new ones, so that the
    // old picture is not held beside the new one and the reference copy; it builds its drawing
    // again before it next paints.
    virtual void DiscardPictureCache() = 0;

protected:
    ~CPHOVUDocHost() = default;
};
