// The root class record.
#include "Object.h"

namespace {
const CRuntimeClass classCObject = {"CObject", nullptr};
}

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}
