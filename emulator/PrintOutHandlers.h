#pragma once
class TRegisterModel;

// The print-out command 0xA1: text lines, the end of the print-out, a QR bitmap and a 64-byte
// block go onto the paper tape; each answer's data byte is 1 when the element was taken.
void InstallPrintOutHandlers(TRegisterModel& model);
