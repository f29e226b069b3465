#pragma once
// Texts of the client's windows (client area: ids 1000-1999, and the unlock
// panel's two messages at their fixed numbers).
#define IDS_SBUNLOCK 1000
#define IDS_SBX 1001
#define IDS_LSHUTDOWN 1002
#define IDS_LREBOOT 1003
#define IDS_LLOGOFF 1004
#define IDS_STABOUT 1005
#define IDS_LNAME 1006
#define IDS_LVERSION 1007
#define IDS_BAOK 1008
#define IDS_STUNLOCK 1010
#define IDS_LPASSWORD 1011
#define IDS_LLIMIT 1012
#define IDS_LHOUR 1013
#define IDS_LMINUTE 1014
#define IDS_CBFIREWALL 1015
#define IDS_BPOK 1016
#define IDS_BCANCEL 1017
#define IDS_LLTIME 1020
#define IDS_LLLIMIT 1021
#define IDS_SBLOGOUT 1022
#define IDS_FLOCK_CAPTION 1030
#define IDS_LQUESTION 1031
#define IDS_BBOK 1032
#define IDS_BBCANCEL 1033
#define IDS_BOK 1040
#define IDS_SENTERTIME 65158
#define IDS_SINVALIDPASSWORD 65159
