/*
 * Path helpers over CP932 text plus the drive selector, folder tree and file list that are built
 * on them. The helpers step over whole characters with ForEachChar, so a trail byte that equals a
 * separator, ":" or a letter code is never taken for one. Each control reaches the file system
 * through form().app().platform(). A change made by the program runs on_change directly, while a
 * gesture runs it through Dispatch. Any change to what is shown is reported through
 * on_view_changed. The tree and the list bump generation_ whenever their nodes or items were
 * rebuilt, so a widget knows that references from before must be dropped.
 */
#include "ui/chooser_controls.h"

#include <algorithm>
#include <unordered_set>

#include "platform/platform.h"
#include "ui/application.h"
#include "ui/error.h"
#include "ui/form.h"
#include "ui/text.h"

namespace ui {

namespace {

// Cap applied by NamePart; the cut lands on a character boundary, so a name can end up one byte
// shorter than this.
constexpr size_t kMaxNameBytes = 255;

// Byte offsets of the starts of the whole characters of a CP932 text.
template <typename F>
void ForEachChar(const std::string& s, F f) {
  for (size_t i = 0; i < s.size();) {
    // A lead byte in the last position counts as one byte, so the loop never reads or steps past
    // the end.
    const size_t n = IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    f(i, n);
    i += n;
  }
}

// Only ASCII A-Z is folded; every byte from 0x80 up comes back unchanged.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Order of names in lists: letter case ignored, then bytes, so that the
// order is total and stable across runs.
bool NameLess(const std::string& a, const std::string& b) {
  // Example: "abc" < "ABD" because 'c' < 'd'. "ab" < "abc" because it is the shorter one. "Abc" <
  // "abc" only through the final byte compare ('A' is 0x41, 'a' is 0x61), which makes names
  // differing only in case still order one way.
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char x = AsciiLower(a[i]), y = AsciiLower(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// Whether `path` is `base` or lies below it.
bool IsOnOrBelow(const std::string& path, const std::string& base, char sep) {
  // An empty base never matches. Example: base "/home" with path "/homework" fails because path[5]
  // is 'w', while base "/" matches "/x" because the base itself ends with the separator.
  if (base.empty() || path.compare(0, base.size(), base) != 0) return false;
  return path.size() == base.size() || EndsWithSeparator(base, sep) || path[base.size()] == sep;
}

// The names of the folders from `base` down to `path` (which lies below it).
std::vector<std::string> ComponentsBelow(const std::string& path, const std::string& base, char sep) {
  // Example: path "/home/user/bin" with base "/" leaves "home/user/bin" and gives {home, user,
  // bin}. With base "/home" the leading separator only ends an empty part, which is skipped, as
  // are parts between doubled separators.
  std::vector<std::string> parts;
  std::string rest = path.substr(base.size());
  std::string current;
  ForEachChar(rest, [&](size_t i, size_t n) {
    if (n == 1 && rest[i] == sep) {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current.append(rest, i, n);
    }
  });
  if (!current.empty()) parts.push_back(current);
  return parts;
}

using Node = DirectoryOutline::Node;

// Children are kept in this order so that NodeFor's upper_bound and a sorted display agree.
bool NodeLess(const std::unique_ptr<Node>& a, const std::unique_ptr<Node>& b) { return NameLess(a->name, b->name); }

// The child is built but not attached; the caller decides where in the parent's sorted children it
// goes.
std::unique_ptr<Node> MakeChild(Node& parent, const std::string& name, char sep) {
  auto child = std::make_unique<Node>();
  child->name = name;
  child->path = JoinPath(parent.path, name, sep);
  child->parent = &parent;
  return child;
}

}  // namespace

bool EndsWithSeparator(const std::string& path, char sep) {
  bool ends = false;
  // Reassigned for every character so the last one decides; an empty path gives false.
  ForEachChar(path, [&](size_t i, size_t n) { ends = n == 1 && path[i] == sep; });
  return ends;
}

// Example with '\\': "c:foo.txt" starts after the ":" and gives "foo.txt". With '/' a ":" is an
// ordinary byte of the name.
std::string NamePart(const std::string& path, char sep) {
  // A ":" delimits a drive only where drives have letters.
  const bool colon = sep == '\\';
  size_t start = 0;
  ForEachChar(path, [&](size_t i, size_t n) {
    if (n == 1 && (path[i] == sep || (colon && path[i] == ':'))) start = i + 1;
  });
  std::string name = path.substr(start);
  if (name.size() > kMaxNameBytes) {
    size_t keep = 0;
    // keep ends up at the end of the last whole character that fits in 255 bytes; a double-byte
    // character straddling bytes 255 and 256 is dropped whole.
    ForEachChar(name, [&](size_t i, size_t n) {
      if (i + n <= kMaxNameBytes) keep = i + n;
    });
    name.resize(keep);
  }
  return name;
}

std::string JoinPath(const std::string& dir, const std::string& name, char sep) {
  // Example: "c:\" + "x" gives "c:\x", while "c:\a" + "x" gives "c:\a\x"; an empty dir gives the
  // separator followed by the name.
  if (EndsWithSeparator(dir, sep)) return dir + name;
  return dir + sep + name;
}

std::string DriveOf(const std::vector<std::string>& drives, const std::string& path, char sep) {
  std::string best;
  for (const std::string& d : drives) {
    // The strictly longer test lets the longest match win, and the first listed among equals.
    // Example: drives "/" and "/media/cd" with path "/media/cd/x" give "/media/cd".
    if (d.size() > best.size() && IsOnOrBelow(path, d, sep)) best = d;
  }
  return best;
}

std::string LowerCaseLetters(const std::string& s) {
  std::string out = s;
  ForEachChar(out, [&](size_t i, size_t n) {
    // Only single-byte characters are touched, so both bytes of a double-byte character stay as
    // they were.
    if (n == 1) out[i] = AsciiLower(out[i]);
  });
  return out;
}

bool MatchesMask(const std::string& name, const std::string& mask) {
  // Both full-wildcard masks are answered up front, which also covers names without a dot.
  if (mask == "*.*" || mask == "*") return true;
  // Iterative wildcard match with one backtrack point for the last "*".
  size_t n = 0, m = 0, star = std::string::npos, mark = 0;
  // Example: mask "*.txt" against "a.txt". The '*' records star=0 and mark=0. Then 'a' fails
  // against '.', so the star absorbs it (n=1, m=1). After that ".txt" matches character by
  // character and m reaches the end: true. Letters compare without regard to ASCII case.
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || AsciiLower(mask[m]) == AsciiLower(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      mark = n;
    } else if (star != std::string::npos) {
      m = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // "name.*" also matches "name" without an extension, as on Windows.
  if (m + 2 == mask.size() && mask[m] == '.' && mask[m + 1] == '*') m += 2;
  // Example: mask "readme.*" against "readme" leaves m at '.'; the extension rule above skips
  // ".*", so the name matches.
  return m == mask.size();
}

// --- Drive selector ------------------------------------------------------------

DriveComboBox::DriveComboBox(Form& form, std::string name, Control* parent)
    : Control(form, Kind::DriveComboBox, std::move(name), parent) {
  // Takes the drive of the current directory. It falls back to the first listed drive when the
  // directory lies on none, and stays empty when the platform lists no drives.
  drives_ = platform().Drives();
  std::string cwd = platform().GetCurrentDir();
  if (platform().FolderNamesLowerCase()) cwd = LowerCaseLetters(cwd);
  drive_ = DriveOf(drives_, cwd, platform().Separator());
  if (drive_.empty() && !drives_.empty()) drive_ = drives_.front();
}

platform::Platform& DriveComboBox::platform() const { return form().app().platform(); }

int DriveComboBox::item_index() const {
  // Linear search; SetDrive and RefreshDrives can leave drive_ outside the list, which gives -1.
  auto it = std::find(drives_.begin(), drives_.end(), drive_);
  return it == drives_.end() ? -1 : static_cast<int>(it - drives_.begin());
}

void DriveComboBox::SetDrive(const std::string& drive) {
  // The program may set a drive that is not listed; no check is made against drives_.
  if (drive == drive_) return;
  drive_ = drive;
  ViewChanged();
  if (on_change) on_change();
}

void DriveComboBox::RefreshDrives() {
  std::vector<std::string> drives = platform().Drives();
  // An unchanged list sends no notification; drive_ is kept even when it has disappeared from the
  // new list.
  if (drives == drives_) return;
  drives_ = std::move(drives);
  ViewChanged();
}

void DriveComboBox::Select(int index) {
  // Ignored while the control, its parents or the form do not accept input, and for an index
  // outside the list.
  if (!AcceptsInput() || index < 0 || index >= static_cast<int>(drives_.size())) return;
  if (drives_[index] == drive_) return;
  drive_ = drives_[index];
  ViewChanged();
  // Through Dispatch, so an error in the handler goes to the error box instead of the caller.
  if (on_change) Dispatch(on_change);
}

void DriveComboBox::ViewChanged() {
  if (on_view_changed) on_view_changed();
}

// --- Folder tree ---------------------------------------------------------------

DirectoryOutline::DirectoryOutline(Form& form, std::string name, Control* parent)
    : Control(form, Kind::DirectoryOutline, std::move(name), parent) {
  const char sep = platform().Separator();
  // Lowered when the platform reports lower-case folder names, so it compares equal with the names
  // the tree builds.
  const std::string cwd = AsReported(platform().GetCurrentDir());
  const std::vector<std::string> drives = platform().Drives();
  std::string drive = DriveOf(drives, cwd, sep);
  // With no drive containing the current directory, the bare separator becomes the tree's root.
  if (drive.empty()) drive = std::string(1, sep);
  const std::string folder = IsOnOrBelow(cwd, drive, sep) ? cwd : drive;
  Rebuild(drive, folder);
  // Remembers the starting folder, so returning to this drive later resumes here.
  last_folder_[drive_] = directory_;
}

platform::Platform& DirectoryOutline::platform() const { return form().app().platform(); }

std::string DirectoryOutline::AsReported(const std::string& s) {
  return platform().FolderNamesLowerCase() ? LowerCaseLetters(s) : s;
}

// Priority: the process's current directory when it is on this drive, then the folder last
// selected there, then the drive's root.
std::string DirectoryOutline::CurrentFolderOf(const std::string& drive) {
  const char sep = platform().Separator();
  const std::string cwd = AsReported(platform().GetCurrentDir());
  if (DriveOf(platform().Drives(), cwd, sep) == drive) return cwd;
  auto it = last_folder_.find(drive);
  return it != last_folder_.end() ? it->second : drive;
}

bool DirectoryOutline::SetDrive(const std::string& drive) {
  // Checked first, so a drive without a medium returns false before any state or the current
  // directory is touched.
  if (!platform().DriveReadable(drive)) return false;
  std::string folder = CurrentFolderOf(drive);
  // A folder remembered for the drive may have gone; its root is there.
  if (!platform().SetCurrentDir(folder)) {
    folder = drive;
    // The result of this second attempt is not checked; the tree is rebuilt on the root either
    // way.
    platform().SetCurrentDir(folder);
  }
  Rebuild(drive, folder);
  // Recorded under the new drive_, which Rebuild has just set.
  last_folder_[drive_] = directory_;
  ViewChanged();
  if (on_change) on_change();
  return true;
}

// Replacing root_ destroys every node of the old tree; pointers held from before are dangling,
// which the generation bump announces.
void DirectoryOutline::Rebuild(const std::string& drive, const std::string& folder) {
  drive_ = drive;
  root_ = std::make_unique<Node>();
  root_->name = drive;
  root_->path = drive;
  ++generation_;
  // NodeFor creates the nodes down to the folder if needed, so selected_ is never null after a
  // rebuild.
  selected_ = NodeFor(folder);
  directory_ = selected_->path;
}

const std::vector<std::unique_ptr<DirectoryOutline::Node>>& DirectoryOutline::Expand(const Node& which) {
  Node& node = const_cast<Node&>(which);  // nodes are ours; the tree hands them out read-only
  if (node.read) return node.children;
  // Set before listing, so an unreadable folder is not listed again on every expand; RefreshNode
  // retries it.
  node.read = true;
  const char sep = platform().Separator();
  auto entries = platform().ListDirectory(node.path);
  if (!entries) return node.children;
  for (const platform::DirEntry& e : *entries) {
    if (!e.is_dir || e.hidden || e.name == "." || e.name == "..") continue;
    const std::string name = AsReported(e.name);
    auto same = [&](const std::unique_ptr<Node>& c) { return c->name == name; };
    // Skips a name already present, for example two folders whose names become equal once lowered.
    if (std::any_of(node.children.begin(), node.children.end(), same)) continue;
    node.children.push_back(MakeChild(node, name, sep));
  }
  std::sort(node.children.begin(), node.children.end(), NodeLess);
  return node.children;
}

bool DirectoryOutline::RefreshNode(Node& node) {
  if (!node.read) return false;
  auto entries = platform().ListDirectory(node.path);
  // Only folders already read are re-read; an unread one reports no change and its subtree is not
  // visited.
  if (!entries) return false;  // unreadable now (no medium): keep what was shown
  std::unordered_set<std::string> folders;
  for (const platform::DirEntry& e : *entries) {
    if (e.is_dir && e.name != "." && e.name != "..") folders.insert(AsReported(e.name));
  }
  // A folder stays while it is there, hidden or not (a hidden one is in the
  // tree only as a step to a folder asked for); new ones come if not hidden.
  auto& kids = node.children;
  const size_t before = kids.size();
  // Hidden folders are kept because folders holds every subfolder in the listing. A child that was
  // created by NodeFor for a hidden step therefore survives.
  kids.erase(std::remove_if(kids.begin(), kids.end(), [&](const auto& c) { return !folders.count(c->name); }),
             kids.end());
  bool changed = kids.size() != before;
  std::unordered_set<std::string> shown;
  for (const auto& c : kids) shown.insert(c->name);
  const char sep = platform().Separator();
  for (const platform::DirEntry& e : *entries) {
    if (!e.is_dir || e.hidden || e.name == "." || e.name == "..") continue;
    const std::string name = AsReported(e.name);
    if (shown.count(name)) continue;
    kids.push_back(MakeChild(node, name, sep));
    changed = true;
  }
  if (changed) std::sort(kids.begin(), kids.end(), NodeLess);
  // The recursive call comes first in the expression so that it runs for every child, even after
  // changed is already true.
  for (auto& child : kids) changed = RefreshNode(*child) || changed;
  return changed;
}

void DirectoryOutline::Refresh() {
  const std::string selected = directory_;
  // When nothing changed anywhere, neither the selection nor the widget is told anything.
  if (!RefreshNode(*root_)) return;
  ++generation_;  // nodes may have gone
  Node* nearest = NearestNode(selected);
  // The old selected_ may point into a removed subtree, so it is taken again from the tree as it
  // now stands.
  if (nearest->path == selected) {
    selected_ = nearest;
    ViewChanged();
    return;
  }
  // The nearest surviving ancestor becomes current and remembered, and on_change runs directly.
  // Example: with "/a/b/c" selected and "/a/b" removed, "/a" is selected.
  MoveTo(nearest);
  if (on_change) on_change();
}

DirectoryOutline::Node* DirectoryOutline::NearestNode(const std::string& path) {
  const char sep = platform().Separator();
  Node* node = root_.get();
  // Never reads or creates nodes; it stops at the first part missing from the tree. A path off the
  // drive gives the root.
  if (!IsOnOrBelow(path, root_->path, sep)) return node;
  for (const std::string& part : ComponentsBelow(path, root_->path, sep)) {
    auto& kids = node->children;
    auto it = std::find_if(kids.begin(), kids.end(), [&](const auto& c) { return c->name == part; });
    if (it == kids.end()) break;
    node = it->get();
  }
  return node;
}

DirectoryOutline::Node* DirectoryOutline::NodeFor(const std::string& path) {
  const char sep = platform().Separator();
  Node* node = root_.get();
  if (!IsOnOrBelow(path, root_->path, sep)) return node;
  for (const std::string& part : ComponentsBelow(path, root_->path, sep)) {
    Expand(*node);
    auto& kids = node->children;
    auto it = std::find_if(kids.begin(), kids.end(), [&](const auto& c) { return c->name == part; });
    if (it == kids.end()) {
      // A hidden folder, or one the listing did not show: still a step of
      // the path to the folder asked for.
      auto child = MakeChild(*node, part, sep);
      // Inserted at its sorted place, so the children stay ordered by NodeLess without a full
      // sort.
      it = kids.insert(std::upper_bound(kids.begin(), kids.end(), child, NodeLess), std::move(child));
    }
    node = it->get();
  }
  return node;
}

void DirectoryOutline::MoveTo(Node* node) {
  selected_ = node;
  directory_ = node->path;
  last_folder_[drive_] = directory_;
  // A folder removed meanwhile cannot become current; the file list that
  // follows the tree reports it.
  platform().SetCurrentDir(directory_);
  ViewChanged();
}

void DirectoryOutline::Select(const Node& node) {
  if (!AcceptsInput()) return;
  // Only a node of the tree as it stands now.
  const Node* n = &node;
  while (n->parent) n = n->parent;
  // Rejects a node whose topmost ancestor is not the current root, and also re-selecting the
  // folder already selected.
  if (n != root_.get() || &node == selected_) return;
  MoveTo(const_cast<Node*>(&node));
  if (on_change) Dispatch(on_change);
}

void DirectoryOutline::Select(const std::string& given) {
  if (!AcceptsInput()) return;
  // Lowered like the tree's own names, so that a given path matches its nodes.
  const std::string path = AsReported(given);
  const char sep = platform().Separator();
  if (!IsOnOrBelow(path, root_->path, sep)) return;
  // Opens the folders on the way, as the user would, and finds only what
  // the tree shows.
  Node* node = root_.get();
  for (const std::string& part : ComponentsBelow(path, root_->path, sep)) {
    Expand(*node);
    auto& kids = node->children;
    auto it = std::find_if(kids.begin(), kids.end(), [&](const auto& c) { return c->name == part; });
    // Unlike NodeFor, a part the listing does not show (a hidden folder, for instance) ends the
    // search and nothing is selected.
    if (it == kids.end()) return;
    node = it->get();
  }
  Select(*node);
}

void DirectoryOutline::ViewChanged() {
  if (on_view_changed) on_view_changed();
}

// --- File list -------------------------------------------------------------------

FileListBox::FileListBox(Form& form, std::string name, Control* parent)
    : Control(form, Kind::FileListBox, std::move(name), parent) {
  // Starts on the current directory; an unreadable one leaves the list empty.
  directory_ = platform().GetCurrentDir();
  // ReadFolder throws before changing anything; directory_ keeps the current directory while the
  // list stays empty.
  try {
    ReadFolder(directory_);
  } catch (const AppError&) {
    items_.clear();
  }
}

platform::Platform& FileListBox::platform() const { return form().app().platform(); }

std::string FileListBox::file_name() const {
  // item_index_ is -1 or a valid index into items_, because every re-read resets it.
  if (item_index_ < 0) return std::string();
  return JoinPath(directory_, items_[item_index_], platform().Separator());
}

std::vector<std::string> FileListBox::ShownNames(std::vector<platform::DirEntry>& entries) const {
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (platform::DirEntry& e : entries) {
    // Takes the names out of the listing by move, so the entries passed in are left without names.
    if (e.is_dir || e.hidden || !MatchesMask(e.name, mask_)) continue;
    names.push_back(std::move(e.name));
  }
  std::sort(names.begin(), names.end(), NameLess);
  return names;
}

void FileListBox::ReadFolder(const std::string& dir) {
  auto entries = platform().ListDirectory(dir);
  // Both the listing and the change of current directory must succeed. The members are assigned
  // only afterwards, so a failure leaves the list as it was.
  if (!entries || !platform().SetCurrentDir(dir)) {
    throw AppError(Sj("フォルダ「") + dir + Sj("」に移動できません"));
  }
  items_ = ShownNames(*entries);
  directory_ = dir;
  item_index_ = -1;
  ++generation_;
}

void FileListBox::Refresh() {
  // Kept by name, because the re-read replaces items_ and the index may shift.
  const std::string selected = item_index_ >= 0 ? items_[item_index_] : std::string();
  auto entries = platform().ListDirectory(directory_);
  // A folder that went lists nothing; the list stays on it.
  items_ = entries ? ShownNames(*entries) : std::vector<std::string>();
  ++generation_;
  item_index_ = -1;
  if (!selected.empty()) {
    // items_ is sorted with NameLess, so a binary search finds the position. The exact compare
    // then rules out a name that differs only in case.
    auto it = std::lower_bound(items_.begin(), items_.end(), selected, NameLess);
    if (it != items_.end() && *it == selected) item_index_ = static_cast<int>(it - items_.begin());
  }
  ViewChanged();
  // on_change runs only when a selection existed and is now gone, not when the selection survived.
  if (!selected.empty() && item_index_ < 0 && on_change) on_change();
}

void FileListBox::SetFileName(const std::string& path) {
  // Exact string compare: the same folder written differently is read again.
  if (path == directory_) return;
  // If this throws, nothing below runs and the list is unchanged.
  ReadFolder(path);
  ViewChanged();
  if (on_change) on_change();
}

void FileListBox::Select(int index) {
  if (!AcceptsInput() || index < 0 || index >= static_cast<int>(items_.size())) return;
  if (index == item_index_) return;
  item_index_ = index;
  ViewChanged();
  if (on_change) Dispatch(on_change);
}

void FileListBox::DoubleClick(int index) {
  if (!AcceptsInput()) return;
  // An index outside the list is ignored by Select, and the double-click handler then runs with
  // the old selection.
  Select(index);
  DoubleClick();
}

void FileListBox::DoubleClick() {
  if (!AcceptsInput()) return;
  // Dispatched, so an error in the handler goes to the error box.
  if (on_double_click) Dispatch(on_double_click);
}

void FileListBox::ViewChanged() {
  if (on_view_changed) on_view_changed();
}

}  // namespace ui
