#pragma once

#include <QString>

// The externals folder tree "ZRExternals" in the user's Documents folder (saved reports, automatic
// list backups), emptied at the end of a school year. The next start creates it again.
namespace ExternalsFolder {

enum class Outcome { Deleted, Missing, Failed };

// The folder's path, built from the Documents folder whatever its text ends with.
QString path();
// Deletes the folder with everything in it. A link inside it (or in its place) is removed as a
// link: what it points to is left alone. Nothing there is Missing, not Deleted.
Outcome clear();
// clear(), then tells the user: a deleted folder ends the program (the tree is made anew at the
// next start), a missing one is reported as nothing to delete, a failure asks for a manual delete.
Outcome clearAndReport();

}  // namespace ExternalsFolder
