#pragma once
// The data folder in a browser's page: IndexedDB keeps it and a Web Lock makes it one tab's at a
// time (the page's script sees to both before the game starts). Natively, and in a run under
// node, there is no page: the folder is the desktop's, locked on disk.
namespace platform {

enum class PageLock {
    no_page,       // not in a page: lock the folder as on the desktop
    held,          // this tab holds the folder
    elsewhere,     // another tab of the game holds it
    unavailable,   // the browser offers no locks or no storage here
};

PageLock page_data_lock();

// After the folder changed (a save, a file moved aside): the page copies it to IndexedDB.
void data_folder_changed();

}  // namespace platform
