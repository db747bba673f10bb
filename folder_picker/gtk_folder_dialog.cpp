// The folder dialog on Linux desktops: a GTK 3 folder chooser set up like the
// macOS panel (same texts, folders only, one at a time, no new-folder button,
// hidden files not shown, links reported by the folder they point to).

#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "folder_dialog.h"

namespace picker {
namespace {

constexpr const char* title_text = "Choose Music Folder";
constexpr const char* message_text = "Choose a folder containing music for Nightjar Audio Server.";
constexpr const char* prompt_text = "Choose Folder";

// GLib's default writer sends toolkit warnings (no display, no accessibility
// bus, no settings backend) to standard error, which the host reserves for
// the encoding-failure text. They tell the user nothing actionable here.
GLogWriterOutput discard_log(GLogLevelFlags, const GLogField*, gsize, gpointer) { return G_LOG_WRITER_HANDLED; }

// A chooser with no current folder opens on "Recent", where a typed path
// cannot be confirmed; start where the music most likely is.
std::string start_folder() {
    const gchar* music = g_get_user_special_dir(G_USER_DIRECTORY_MUSIC);
    if (music != nullptr && g_file_test(music, G_FILE_TEST_IS_DIR)) return music;
    return g_get_home_dir();
}

// The chooser reports a link by its own path; the host wants the folder the
// link leads to. A path that cannot be resolved (it vanished meanwhile) is
// reported as the chooser gave it.
std::string resolve_links(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    return ec ? path : real.string();
}

// The chosen folder's local path, or nothing for an item without one (a
// remote location that is not mounted).
std::optional<std::string> chosen_local_path(GtkFileChooser* chooser) {
    GFile* file = gtk_file_chooser_get_file(chooser);
    if (file == nullptr) return std::nullopt;
    gchar* path = g_file_get_path(file);
    g_object_unref(file);
    if (path == nullptr) return std::nullopt;
    std::string result = resolve_links(path);
    g_free(path);
    return result;
}

DialogAnswer answer_for(gint response, GtkFileChooser* chooser) {
    switch (response) {
    case GTK_RESPONSE_ACCEPT: return Confirmed{chosen_local_path(chooser)};
    case GTK_RESPONSE_CANCEL:        // the Cancel button
    case GTK_RESPONSE_DELETE_EVENT:  // Escape, or the window manager's close
        return Cancelled{};
    default:  // GTK_RESPONSE_NONE: destroyed from outside, and anything else
        return ClosedOtherwise{};
    }
}

class GtkFolderDialog final : public FolderDialog {
public:
    DialogAnswer run() override {
        g_log_set_writer_func(discard_log, nullptr, nullptr);
        if (!gtk_init_check(nullptr, nullptr)) return ClosedOtherwise{};

        GtkWidget* dialog = gtk_file_chooser_dialog_new(title_text, nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                                        "_Cancel", GTK_RESPONSE_CANCEL, prompt_text,
                                                        GTK_RESPONSE_ACCEPT, nullptr);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        gtk_file_chooser_set_select_multiple(chooser, FALSE);
        gtk_file_chooser_set_create_folders(chooser, FALSE);
        gtk_file_chooser_set_show_hidden(chooser, FALSE);
        gtk_file_chooser_set_local_only(chooser, TRUE);
        gtk_file_chooser_set_extra_widget(chooser, gtk_label_new(message_text));
        gtk_file_chooser_set_current_folder(chooser, start_folder().c_str());

        // Our own reference keeps the widget valid if something destroys the
        // window while it runs (gtk_dialog_run then answers NONE).
        g_object_ref(dialog);
        const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
        DialogAnswer answer = answer_for(response, chooser);
        gtk_widget_destroy(dialog);
        g_object_unref(dialog);
        return answer;
    }
};

}  // namespace

std::unique_ptr<FolderDialog> make_platform_dialog() { return std::make_unique<GtkFolderDialog>(); }

}  // namespace picker
