// Enumerating the pins.
#include "PinEnumerator.h"

bool FilterPins::Make(ULONG index, IPin*& item) const {
    if (index >= count)
        return false;
    item = pins[index];
    item->AddRef();
    return true;
}
