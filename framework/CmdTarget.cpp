// The end of every command chain: nothing handled.
#include "CmdTarget.h"

BOOL CCmdTarget::OnCmdMsg(UINT, CCmdUI*) {
    return FALSE;
}
