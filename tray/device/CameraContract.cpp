// The requests of the driver contract that carry more than one word.
#include "CameraContract.h"

CameraRequest MakeStatusStoreRequest(uint32_t newStatus) {
    return MakeCameraRequest(CAMERA_STATUS_STORE_CODE, newStatus);
}
