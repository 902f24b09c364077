// Enumerating the one pin.
#include "PinEnumerator.h"

bool FilterPins::Make(ULONG, IPin*& item) const {
    item = pin;
    item->AddRef();
    return true;
}
