// What the fake driver library puts into a printer's default DEVMODE.
#pragma once

constexpr unsigned short kFakeDriverExtra = 5000;  // more than the service's first buffer
constexpr unsigned char kFakeDriverFill = 0x5A;
