#pragma once
// Pictures of the client program (resources/kestrova.rc).
#define IDI_KESTROVA 1
#define IDI_TRAY 2
#define IDI_UNLOCK 10
#define IDI_SHUTDOWNMENU 11
#define IDI_ABOUT 12
#define IDI_ABOUTHOT 13
#define IDI_SHUTDOWN 14
#define IDI_REBOOT 15
#define IDI_LOGOFF 16
#define IDI_ASKLOCK 17
#define IDI_REMINDER 18
#define IDI_YES 19
#define IDI_NO 20
// The built-in lock-screen background, a JPEG of 1146 by 740 pixels.
#define IDR_BACKGROUND_NAME L"BACKGROUND"
