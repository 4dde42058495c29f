#pragma once

// The control functions of the simulated fingerprint reader library
// (fakefp.cpp), which tests find with dlsym in the library the driver loads.
// Scripted values (fakefp_SetInt): "InitCode", "DeviceCount" (1), "OpenFails",
// "DBInitFails", "Width" (300), "Height" (400), "WidthCode", "HeightCode",
// "AcquireCode", "Fingers" (captures before no finger is read; -1 all),
// "NoFingerCode" (-8), "Score" (else 100 for equal templates, 10 otherwise).
// Every call of the library is recorded as "Name(args)@ms;" (ms since reset).

extern "C" {
void fakefp_Reset();
void fakefp_SetInt(const char* vName, int vValue);
void fakefp_SetTemplate(const unsigned char* vData, unsigned int vSize);
// Copies the recorded calls into the buffer; their whole length.
unsigned int fakefp_Calls(char* vBuffer, unsigned int vSize);
}
