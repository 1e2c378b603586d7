#pragma once

namespace platform::web {

// Sharing in the browser page (platform::Share): the page's share sheet (Web Share API) opened
// inside the tap's own event on the armed share button, else the clipboard and a box on the page
// whose text can be selected by hand. Installed when the page opens.
void InstallPageShare();
void RemovePageShare();

}  // namespace platform::web
