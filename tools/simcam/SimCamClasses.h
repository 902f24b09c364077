// The simulated camera's COM classes and the names it is listed under.
#pragma once

#include <windows.h>

// The camera: capture filter with the camera control interface and a still pin.
// {EC4DE37E-4E86-4213-946F-BC1CC9A3EA2B}
constexpr CLSID CLSID_SimulatedCamera = {
    0xEC4DE37E, 0x4E86, 0x4213, {0x94, 0x6F, 0xBC, 0x1C, 0xC9, 0xA3, 0xEA, 0x2B}};

// A plain video device: a capture pin, video control and no pages, no camera interface. Its
// identifier sorts before the camera's, so the enumerator lists it first.
// {8F4CD74E-01A9-4ADF-BDD7-04CDC7DBBF2F}
constexpr CLSID CLSID_SimulatedPlainDevice = {
    0x8F4CD74E, 0x01A9, 0x4ADF, {0xBD, 0xD7, 0x04, 0xCD, 0xC7, 0xDB, 0xBF, 0x2F}};

// The camera's property page.
// {B3DBB55D-17B2-40BF-A66C-FC0AB48B0708}
constexpr CLSID CLSID_SimulatedCameraPage = {
    0xB3DBB55D, 0x17B2, 0x40BF, {0xA6, 0x6C, 0xFC, 0x0A, 0xB4, 0x8B, 0x07, 0x08}};

// A page class that is registered nowhere, named by the filter under the page fault: as a
// driver names one whose DLL was left out or failed to register.
// {583CBB65-5946-4837-B19F-BB99B02B922D}
constexpr CLSID CLSID_SimulatedMissingPage = {
    0x583CBB65, 0x5946, 0x4837, {0xB1, 0x9F, 0xBB, 0x99, 0xB0, 0x2B, 0x92, 0x2D}};

constexpr char SIMCAM_CAMERA_NAME[] = "PC Camera (simulated)";
constexpr char SIMCAM_PLAIN_NAME[] = "Video Device (simulated)";
constexpr char SIMCAM_PAGE_NAME[] = "PC Camera (simulated) settings";
constexpr char SIMCAM_FILTER_DLL[] = "simcam_filter.dll";

// The property page's window class, and the id of the text control in it that shows the state.
constexpr char SIMCAM_PAGE_WINDOW_CLASS[] = "SimulatedCameraPropertyPage";
constexpr int SIMCAM_PAGE_TEXT_ID = 1001;
