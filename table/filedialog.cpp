#include "filedialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QSaveFile>

namespace {

// Qt 6 asks for the file types in a context its Chinese translation does not
// hold; the same words stand in the file dialog's context, which it does.
class TranslatedIconProvider final : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override {
        const auto say = [](const char* text) { return QCoreApplication::translate("QFileDialog", text); };
        if (info.isRoot()) return say("Drive");
        if (info.isSymLink()) return say("Shortcut");
        if (info.isDir()) return say("Folder");
        if (info.isFile() && !info.suffix().isEmpty()) return say("%1 File").arg(info.suffix());
        if (info.isFile()) return say("File");
        return say("Unknown");
    }
};

// The dates in the interface language, whatever the system locale is.
class DateProxy final : public QIdentityProxyModel {
public:
    DateProxy(QLocale locale, QObject* parent) : QIdentityProxyModel(parent), locale_(std::move(locale)) {}

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files != nullptr && role == Qt::DisplayRole && index.column() == 3) {
            return locale_.toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    QLocale locale_;
};

}  // namespace

void PrepareFileDialog(QFileDialog& dialog, const QWidget& window, calc::Language language) {
    // The desktop's own dialog takes neither the language nor the size.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* icons = new TranslatedIconProvider;
    dialog.setIconProvider(icons);
    QObject::connect(&dialog, &QObject::destroyed, [icons] { delete icons; });
    const QLocale locale = language == calc::Language::Chinese ? QLocale(QLocale::Chinese, QLocale::China)
                                                               : QLocale(QLocale::English, QLocale::UnitedStates);
    dialog.setProxyModel(new DateProxy(locale, &dialog));
    // Within the window; Qt centres it over the window it is opened from.
    const QSize bound = window.window()->size();
    dialog.setMaximumSize(bound);
    dialog.resize(dialog.sizeHint().boundedTo(bound));
}

QString ChooseSaveFile(QWidget* parent, const QString& title, const QString& suggested, const QString& filter,
                       const QString& suffix, calc::Language language) {
    QFileDialog dialog(parent, title, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    PrepareFileDialog(dialog, *parent, language);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

bool WriteWholeFile(const QString& path, std::string_view bytes, QString* error) {
    // QSaveFile writes a temporary file beside the target and renames it
    // over the target only once everything is written.
    QSaveFile file(path);
    const auto size = static_cast<qint64>(bytes.size());
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes.data(), size) == size && file.commit();
    if (!written) {
        if (error != nullptr) *error = file.errorString();
        file.cancelWriting();
    }
    return written;
}

bool SaveFile(const QString& path, std::string_view bytes, const std::function<void(const QString& text)>& showError) {
    if (path.isEmpty()) return false;
    QString error;
    if (WriteWholeFile(path, bytes, &error)) return true;
    showError(QCoreApplication::translate("ResultsGrid", "无法写入 %1：%2").arg(QDir::toNativeSeparators(path), error));
    return false;
}
