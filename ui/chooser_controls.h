#pragma once
// The three controls of a file chooser: drive selector, folder tree and file
// list. They read the file system only through the platform, hold what the
// platform controls would hold, and offer the user's gestures. A change made
// by the program runs the change handler directly (inside the handler that
// made it, so its errors end that handler too); a gesture runs it through the
// application's dispatch.
//
//   ui::DirectoryOutline tree(form, "Dirline", nullptr);
//   tree.on_change = [&] { files.SetFileName(tree.directory()); };
//   tree.Select("/home/user/bin");   // the user clicks a folder
//   if (!tree.SetDrive("/media/cd")) ...  // no medium: nothing changed
//
// Paths are CP932 and use the platform's separator. A folder path has no
// trailing separator except the root of the file system ("/" on Linux,
// "c:\" on Windows).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace platform {
class Platform;
struct DirEntry;
}  // namespace platform

namespace ui {

// --- Path helpers (pure, CP932, separator given) -----------------------------

// Whether the last whole character of `path` is `sep`; a trail byte of a
// double-byte character with the same code does not count.
bool EndsWithSeparator(const std::string& path, char sep);
// The name after the last separator (and, where drives have letters, the
// last ":"), found stepping over double-byte characters whole; at most 255
// bytes, never cutting a double-byte character.
std::string NamePart(const std::string& path, char sep);
// Folder and name joined with exactly one separator between them.
std::string JoinPath(const std::string& dir, const std::string& name, char sep);
// The drive a path lies on: the longest drive that is a prefix of it on a
// folder boundary; empty when none is.
std::string DriveOf(const std::vector<std::string>& drives, const std::string& path, char sep);
// The letters A-Z of a CP932 text in lower case; double-byte characters
// (whose second byte may be a letter's code) stay unchanged.
std::string LowerCaseLetters(const std::string& s);
// Whether a file name matches a mask of "*" and "?" wildcards; as on
// Windows, "*.*" matches every name, with or without a dot.
bool MatchesMask(const std::string& name, const std::string& mask);

// --- Drive selector ------------------------------------------------------------

// Lists the platform's drives and holds the selected one. Starts on the
// drive of the process's current directory.
class DriveComboBox : public Control {
 public:
  DriveComboBox(Form& form, std::string name, Control* parent);

  const std::vector<std::string>& drives() const { return drives_; }
  const std::string& drive() const { return drive_; }
  // Index of the selected drive in drives(); -1 when not listed.
  int item_index() const;

  // The program sets the drive; when it changes, on_change runs (directly).
  void SetDrive(const std::string& drive);
  // Reads the drive list again (drives come and go); the selection stays.
  void RefreshDrives();
  // The user picks the drive at `index`; on_change runs when it differs.
  void Select(int index);

  std::function<void()> on_change;
  // Told when the list or the selection changed; set by the widget only.
  std::function<void()> on_view_changed;

 private:
  void ViewChanged();
  platform::Platform& platform() const;
  std::vector<std::string> drives_;
  std::string drive_;
};

// --- Folder tree ---------------------------------------------------------------

// The folders of one drive as a tree, read lazily: a folder's subfolders
// are read the first time it is expanded. Holds the drive and the selected
// folder's full path, and makes the folder it moves to the process's
// current directory.
class DirectoryOutline : public Control {
 public:
  struct Node {
    std::string name;  // the drive itself for the root
    std::string path;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;  // sorted by name
    bool read = false;  // subfolders read from the file system
  };

  DirectoryOutline(Form& form, std::string name, Control* parent);

  const std::string& drive() const { return drive_; }
  const std::string& directory() const { return directory_; }
  const Node& root() const { return *root_; }
  const Node* selected() const { return selected_; }
  // Bumped whenever the tree is rebuilt (nodes of before are gone).
  std::uint64_t generation() const { return generation_; }
  // Height of a row in pixels; 0 = as the font needs.
  int item_height() const { return item_height_; }
  void SetItemHeight(int h) { item_height_ = h; }

  // Makes the drive's current folder the selected one and rebuilds the tree
  // on it; on_change runs (directly). False, with nothing changed, when the
  // drive cannot be read.
  [[nodiscard]] bool SetDrive(const std::string& drive);
  // Reads a folder's subfolders once; returns them.
  const std::vector<std::unique_ptr<Node>>& Expand(const Node& node);
  // Reads every folder read so far again: new subfolders appear, removed
  // ones go with everything below them. When the selected folder went, the
  // nearest folder above it that is still there is selected and on_change
  // runs (directly); otherwise the selection stays.
  void Refresh();

  // The user clicks a folder shown in the tree (by node or by its path; a
  // path must lie on the tree's drive). on_change runs when the selection
  // changes.
  void Select(const Node& node);
  void Select(const std::string& path);

  std::function<void()> on_change;
  // Told when the tree or the selection changed; set by the widget only.
  std::function<void()> on_view_changed;

 private:
  platform::Platform& platform() const;
  // A folder path or name as the tree reports it (see FolderNamesLowerCase).
  std::string AsReported(const std::string& s);
  // The folder a drive starts on: the process's current folder when it
  // lies on that drive, else the folder last selected there, else its root.
  std::string CurrentFolderOf(const std::string& drive);
  void Rebuild(const std::string& drive, const std::string& folder);
  // The node for a folder below the root, created along the way if needed.
  Node* NodeFor(const std::string& path);
  // The node of the tree as it stands nearest to `path`: the folder itself,
  // or the deepest folder above it that the tree holds.
  Node* NearestNode(const std::string& path);
  // Re-reads one read folder and, below it, every read subfolder; whether
  // anything changed.
  bool RefreshNode(Node& node);
  void MoveTo(Node* node);
  void ViewChanged();

  std::string drive_;
  std::string directory_;
  std::unique_ptr<Node> root_;
  Node* selected_ = nullptr;
  std::uint64_t generation_ = 0;
  int item_height_ = 0;
  std::map<std::string, std::string> last_folder_;  // per drive
};

// --- File list -------------------------------------------------------------------

// The files of one folder that match the mask, hidden files left out, names
// as stored, sorted without regard to letter case. At most one is selected.
class FileListBox : public Control {
 public:
  FileListBox(Form& form, std::string name, Control* parent);

  const std::string& directory() const { return directory_; }
  const std::vector<std::string>& items() const { return items_; }
  int item_index() const { return item_index_; }
  const std::string& mask() const { return mask_; }
  void SetMask(const std::string& mask) { mask_ = mask; }
  // Bumped at every re-read.
  std::uint64_t generation() const { return generation_; }
  // Height of a row in pixels; 0 = as the font needs.
  int item_height() const { return item_height_; }
  void SetItemHeight(int h) { item_height_ = h; }

  // Full path of the selected file; empty when none is selected.
  std::string file_name() const;
  // The program sets a folder path: the list moves there (making it the
  // current directory) and re-reads it, then on_change runs (directly) with
  // nothing selected. Nothing happens when it already shows that folder.
  // A folder it cannot move to raises AppError and the list stays as it was.
  void SetFileName(const std::string& path);

  // Reads the folder it shows again (the current directory stays as it
  // is). The selected file stays selected while it is there; when it went,
  // nothing is selected and on_change runs (directly).
  void Refresh();

  // The user clicks the entry at `index`; on_change runs when it changes.
  void Select(int index);
  // The user double-clicks the entry at `index`: it is selected first.
  void DoubleClick(int index);
  // The user double-clicks the list (on the selected entry or empty space).
  void DoubleClick();

  std::function<void()> on_change;
  std::function<void()> on_double_click;
  // Told after a re-read or a change of selection; set by the widget only.
  std::function<void()> on_view_changed;

 private:
  platform::Platform& platform() const;
  void ViewChanged();
  // Reads `dir`; throws AppError when it cannot be read or made current.
  void ReadFolder(const std::string& dir);
  // The names of a listing that the list shows, in its order.
  std::vector<std::string> ShownNames(std::vector<platform::DirEntry>& entries) const;

  std::string directory_;
  std::vector<std::string> items_;
  int item_index_ = -1;
  std::string mask_ = "*.*";
  std::uint64_t generation_ = 0;
  int item_height_ = 0;
};

}  // namespace ui
