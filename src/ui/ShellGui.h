#pragma once
// Installs the desktop's way of opening documents and addresses into the shell gateway.
namespace Shell
{
void installDesktopHandler();
}
