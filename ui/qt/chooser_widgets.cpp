#include "ui/qt/chooser_widgets.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QScrollBar>
#include <QSet>
#include <QListView>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "ui/chooser_controls.h"
#include "ui/qt/widgets.h"
#include "ui/form.h"

namespace ui::qt {

namespace {

// The control's font: its own height, else the form's; the window's families.
QFont FontOf(const ui::Control& c) {
  QFont font;
  font.setFamilies(FontFamilies(c.form().font_name()));
  font.setPixelSize(c.font_height() > 0 ? c.font_height() : c.form().font_height());
  return font;
}

void Place(QWidget* w, const ui::Control& c) {
  const ui::Rect& r = c.rect();
  w->setGeometry(r.left, r.top, r.width, r.height);
  w->setFont(FontOf(c));
  w->setAccessibleName(FromCp932(c.accessible_name()));
}

// Rows of a fixed height, but never lower than the font needs.
class RowHeightDelegate : public QStyledItemDelegate {
 public:
  RowHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(std::max(height_, option.fontMetrics.height()));
    return s;
  }

 private:
  int height_;
};

// --- Drive selector ------------------------------------------------------------

class DriveWidget : public QComboBox {
 public:
  DriveWidget(ui::DriveComboBox& model, QWidget* parent) : QComboBox(parent), model_(model) {
    Place(this, model);
    Sync();
    model_.on_view_changed = [this] { Sync(); };
    // Only the user's picks; the program's changes arrive through Sync.
    connect(this, &QComboBox::activated, this, [this](int index) { model_.Select(index); });
  }
  ~DriveWidget() override { model_.on_view_changed = nullptr; }

  // Drives come and go (media, network shares): read them each time the
  // list opens.
  void showPopup() override {
    model_.RefreshDrives();
    QComboBox::showPopup();
  }

 private:
  void Sync() {
    const QSignalBlocker block(this);
    QStringList names;
    for (const std::string& d : model_.drives()) names << FromCp932(d);
    QStringList shown;
    for (int i = 0; i < count(); ++i) shown << itemText(i);
    if (names != shown) {
      clear();
      addItems(names);
    }
    setCurrentIndex(model_.item_index());
  }

  ui::DriveComboBox& model_;
};

// --- Folder tree ---------------------------------------------------------------

class FolderTreeWidget : public QTreeWidget {
 public:
  using Node = ui::DirectoryOutline::Node;

  FolderTreeWidget(ui::DirectoryOutline& model, QWidget* parent) : QTreeWidget(parent), model_(model) {
    Place(this, model);
    setHeaderHidden(true);
    setColumnCount(1);
    // Deep folders scroll sideways instead of being cut short.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setItemDelegate(new RowHeightDelegate(model.item_height(), this));
    folder_icon_ = style()->standardIcon(QStyle::SP_DirIcon);
    Sync();
    model_.on_view_changed = [this] { Sync(); };
    // Subfolders are read when the user first opens a folder.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
      const Node* node = NodeOf(item);
      model_.Expand(*node);
      Fill(item, node);
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
      if (syncing_ || !current) return;
      // The selection handler may rebuild the tree: take the node first.
      const Node* node = NodeOf(current);
      model_.Select(*node);
    });
  }
  ~FolderTreeWidget() override { model_.on_view_changed = nullptr; }

 private:
  static const Node* NodeOf(QTreeWidgetItem* item) {
    return reinterpret_cast<const Node*>(item->data(0, Qt::UserRole).value<quintptr>());
  }

  QTreeWidgetItem* MakeItem(const Node* node) {
    auto* item = new QTreeWidgetItem(QStringList{FromCp932(node->name)});
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    item->setData(0, kPathRole, QByteArray::fromStdString(node->path));
    item->setIcon(0, folder_icon_);
    // Whether a folder has subfolders is known only once it is read.
    item->setChildIndicatorPolicy(node->read ? QTreeWidgetItem::DontShowIndicatorWhenChildless
                                             : QTreeWidgetItem::ShowIndicator);
    items_.insert(node, item);
    return item;
  }

  // Items for the node's children that have none yet, in the node's order.
  void Fill(QTreeWidgetItem* item, const Node* node) {
    const QSignalBlocker block(this);
    for (size_t i = 0; i < node->children.size(); ++i) {
      const Node* child = node->children[i].get();
      if (!items_.contains(child)) item->insertChild(static_cast<int>(i), MakeItem(child));
    }
    if (node->read) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
  }

  void FillRead(QTreeWidgetItem* item, const Node* node) {
    Fill(item, node);
    for (const auto& child : node->children) {
      if (child->read) FillRead(items_.value(child.get()), child.get());
    }
  }

  QTreeWidgetItem* ItemFor(const Node* node) {
    if (auto* item = items_.value(node)) return item;
    QTreeWidgetItem* parent = ItemFor(node->parent);
    Fill(parent, node->parent);
    return items_.value(node);
  }

  // The folders the user has opened, by path (nodes may be gone by now).
  QSet<QByteArray> ExpandedPaths() const {
    QSet<QByteArray> paths;
    for (QTreeWidgetItem* item : items_) {
      if (item->isExpanded()) paths.insert(item->data(0, kPathRole).toByteArray());
    }
    return paths;
  }

  void Sync() {
    syncing_ = true;
    if (generation_ != model_.generation()) {
      generation_ = model_.generation();
      // A tree read again on the same drive keeps the folders open and the
      // scrolling as the user left them.
      const bool same_drive = !items_.isEmpty() && drive_ == model_.drive();
      const QSet<QByteArray> expanded = same_drive ? ExpandedPaths() : QSet<QByteArray>();
      const int scrolled = verticalScrollBar()->value();
      clear();
      items_.clear();
      drive_ = model_.drive();
      QTreeWidgetItem* root = MakeItem(&model_.root());
      addTopLevelItem(root);
      FillRead(root, &model_.root());
      for (QTreeWidgetItem* item : items_) {
        if (expanded.contains(item->data(0, kPathRole).toByteArray())) item->setExpanded(true);
      }
      if (same_drive) verticalScrollBar()->setValue(scrolled);
    }
    if (const Node* selected = model_.selected()) {
      for (const Node* n = selected->parent; n; n = n->parent) ItemFor(n)->setExpanded(true);
      QTreeWidgetItem* item = ItemFor(selected);
      setCurrentItem(item);
      scrollToItem(item);
    }
    syncing_ = false;
  }

  static constexpr int kPathRole = Qt::UserRole + 1;

  ui::DirectoryOutline& model_;
  std::string drive_;
  QHash<const Node*, QTreeWidgetItem*> items_;
  std::uint64_t generation_ = ~std::uint64_t{0};
  QIcon folder_icon_;
  bool syncing_ = false;
};

// --- File list -------------------------------------------------------------------

// A light view of the list's names: rows are converted for the screen only
// when shown, so a folder of many thousands of files opens at once.
class FileNamesModel : public QAbstractListModel {
 public:
  FileNamesModel(const ui::FileListBox& list, QObject* parent) : QAbstractListModel(parent), list_(list) {}
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(list_.items().size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount({})) return {};
    return FromCp932(list_.items()[static_cast<size_t>(index.row())]);
  }
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  const ui::FileListBox& list_;
};

class FileListWidget : public QListView {
 public:
  FileListWidget(ui::FileListBox& model, QWidget* parent)
      : QListView(parent), model_(model), names_(new FileNamesModel(model, this)) {
    Place(this, model);
    setModel(names_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setItemDelegate(new RowHeightDelegate(model.item_height(), this));
    Sync();
    model_.on_view_changed = [this] { Sync(); };
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
              if (!syncing_ && current.isValid()) model_.Select(current.row());
            });
  }
  ~FileListWidget() override { model_.on_view_changed = nullptr; }

 protected:
  // A double click anywhere on the list is the list's double click; on an
  // entry it selects that entry first.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) {
      QListView::mouseDoubleClickEvent(event);
      return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
      model_.DoubleClick(index.row());
    } else {
      model_.DoubleClick();
    }
  }

 private:
  void Sync() {
    syncing_ = true;
    if (generation_ != model_.generation()) {
      generation_ = model_.generation();
      const int scrolled = verticalScrollBar()->value();
      names_->Reset();
      // Another folder starts at its top; the same one read again stays put.
      if (directory_ != model_.directory()) {
        scrollToTop();
      } else {
        verticalScrollBar()->setValue(scrolled);
      }
      directory_ = model_.directory();
    }
    const int row = model_.item_index();
    if (row < 0) {
      selectionModel()->clear();
    } else {
      const QModelIndex index = names_->index(row);
      selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
      scrollTo(index);
    }
    syncing_ = false;
  }

  ui::FileListBox& model_;
  std::string directory_;
  FileNamesModel* names_;
  std::uint64_t generation_ = ~std::uint64_t{0};
  bool syncing_ = false;
};

}  // namespace

QWidget* CreateChooserWidget(ui::Control& control, QWidget* parent) {
  switch (control.kind()) {
    case ui::Kind::DriveComboBox:
      return new DriveWidget(static_cast<ui::DriveComboBox&>(control), parent);
    case ui::Kind::DirectoryOutline:
      return new FolderTreeWidget(static_cast<ui::DirectoryOutline&>(control), parent);
    case ui::Kind::FileListBox:
      return new FileListWidget(static_cast<ui::FileListBox&>(control), parent);
    default:
      return nullptr;
  }
}

}  // namespace ui::qt
