#pragma once
// Message box captions of both programs (common area: ids 100-999).
#define IDS_CAPTION_ERROR 100
#define IDS_CAPTION_INFORMATION 101
#define IDS_CAPTION_CONFIRM 102
