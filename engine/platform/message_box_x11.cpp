#include "platform/message_box_x11.h"

bool ShowX11MessageBox(const char* caption, const char* text)
{
    (void)caption;
    (void)text;
    return false;
}
