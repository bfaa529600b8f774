#pragma once
// The persistent data folder: where the profile files live. A program holds the folder it uses
// locked for as long as it runs, so two programs never mix their saves in one folder.
#include <string>

#include "engine/core/result.h"

namespace platform {

// Why a folder is not ready. Two kinds, not one: a folder another program holds asks the player
// for something else than one that cannot be written.
enum class DataFolderError {
    unusable,   // cannot be created or written
    in_use,     // another program holds it
};
using DataFolderStatus = engine::Result<void, DataFolderError>;   // ok: created, writable and locked

// Picks the folder: `override_dir` when not empty, else $XDG_DATA_HOME/trail-arena, else
// ~/.local/share/trail-arena (platform/user_folders.h: a relative XDG_DATA_HOME is ignored). Creates it, takes its lock (the file ".lock" in it; a lock held on
// another folder is let go), removes the temporaries a crashed save left and checks the folder can
// be written; the error says why when it is not ready.
// The folder is remembered either way, so a program may run on with values in memory.
DataFolderStatus init_data_folder(const std::string& override_dir);

// The folder's path without a trailing separator; the profile appends "/name.dat".
const std::string& persistent_data_path();

// Whether this run may write to the folder: only once it is ready (created, writable, locked). A
// folder we could not lock is someone else's to write, so a run that plays on without it saves
// nothing at all rather than saving unlocked.
bool data_folder_writable();
// The storage behind the folder failed (a browser's, full or refused): nothing more is written to it
// this run, so the run says it cannot save instead of saving what would not last.
void stop_writing_data_folder();

// For tests: point the data folder somewhere without checking or locking it; it counts as
// writable unless said otherwise.
void set_persistent_data_path(std::string path, bool writable = true);

}  // namespace platform
