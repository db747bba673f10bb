// The folder dialog on Linux desktops: a GTK 3 folder chooser set up like the
// macOS panel (same texts, folders only, one at a time, no new-folder button,
// hidden files not shown, links reported by the folder they point to).

// Our headers come first: Xlib defines `Status` as a macro, which would
// break the declaration of picker::Status.
#include "decide.h"
#include "folder_dialog.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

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

// What a press of the confirm button (or Return) amounts to.
struct NotAFolder {};  // a typed name that does not lead to an existing folder
using Choice = std::variant<Confirmed, NotAFolder>;

// The chosen item's own file-system path (never its display name, which for
// a name that is not UTF-8 is an approximation), with links resolved. A
// typed name need not exist: only an existing folder counts as a choice. An
// item without a local path (a remote location that is not mounted) is
// confirmed with no path.
Choice chosen_folder(GtkFileChooser* chooser) {
    GFile* file = gtk_file_chooser_get_file(chooser);
    if (file == nullptr) return Confirmed{std::nullopt};
    gchar* path = g_file_get_path(file);
    g_object_unref(file);
    if (path == nullptr) return Confirmed{std::nullopt};
    std::string folder = resolve_links(path);
    g_free(path);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return NotAFolder{};
    return Confirmed{std::move(folder)};
}

DialogAnswer answer_for(gint response) {
    switch (response) {
        case GTK_RESPONSE_CANCEL:        // the Cancel button
        case GTK_RESPONSE_DELETE_EVENT:  // Escape, or the window manager's close
            return Cancelled{};
        default:  // GTK_RESPONSE_NONE: destroyed from outside, and anything else
            return ClosedOtherwise{};
    }
}

// The folder a confirm chose, filled in by check_confirmation.
struct Confirmation {
    GtkFileChooser* chooser = nullptr;
    // What the chooser named when the user pressed Return (or otherwise
    // activated the confirm button from the keyboard), kept for the
    // response that this press brings.
    std::optional<Choice> at_keypress;
    std::optional<Confirmed> choice;
};

// A confirm button activated from the keyboard shows itself pressed and
// answers only when the key is released or a quarter of a second has
// passed. Meanwhile the user may go on typing in the location field or close
// it; the choice is the name as it stood when the key was pressed.
void note_keyboard_confirm(GtkButton*, gpointer data) {
    auto* confirmation = static_cast<Confirmation*>(data);
    confirmation->at_keypress = chosen_folder(confirmation->chooser);
}

// Whether the event being handled is a mouse click or a touch. A keyboard
// activation answers from its key's release or from its timer, never from
// one of these; a press it started that ended without an answer (another
// grab took the keyboard) must not speak for a later click.
bool handling_pointer_event() {
    GdkEvent* event = gtk_get_current_event();
    if (event == nullptr) return false;
    const GdkEventType type = gdk_event_get_event_type(event);
    gdk_event_free(event);
    return type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE || type == GDK_TOUCH_BEGIN || type == GDK_TOUCH_END;
}

// Runs first on every response of the dialog. A confirm that does not name
// an existing folder is stopped here, before gtk_dialog_run sees it: the
// dialog stays open, like the macOS panel.
void check_confirmation(GtkDialog* dialog, gint response, gpointer data) {
    if (response != GTK_RESPONSE_ACCEPT) return;
    auto* confirmation = static_cast<Confirmation*>(data);
    std::optional<Choice> at_keypress = std::exchange(confirmation->at_keypress, std::nullopt);
    if (handling_pointer_event()) at_keypress.reset();
    Choice choice = at_keypress ? std::move(*at_keypress) : chosen_folder(confirmation->chooser);
    if (auto* confirmed = std::get_if<Confirmed>(&choice)) {
        confirmation->choice = std::move(*confirmed);
        return;
    }
    g_signal_stop_emission_by_name(dialog, "response");
    gtk_widget_error_bell(GTK_WIDGET(dialog));
}

#ifdef GDK_WINDOWING_X11
// Xlib calls this when the connection to the X server breaks (the server
// went away, or the window was killed); the process may not continue after
// it. GDK's own handler ends the process silently, which leaves the host
// without an answer: report the dialog as closed, once, and end here.
int report_lost_display(Display*) {
    const StatusRecord record = decide(ClosedOtherwise{});
    emit(record);
    _exit(exit_status(record.status));
}
#endif

class GtkFolderDialog final : public FolderDialog {
public:
    DialogAnswer run() override {
        g_log_set_writer_func(discard_log, nullptr, nullptr);
        if (!gtk_init_check(nullptr, nullptr)) return ClosedOtherwise{};
#ifdef GDK_WINDOWING_X11
        if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) XSetIOErrorHandler(report_lost_display);
#endif

        // A plain dialog around the chooser widget, not GTK's chooser dialog:
        // that one checks a confirmed name itself before it answers, and in
        // folder mode makes a typed folder that does not exist, whatever
        // the create-folders setting says.
        GtkWidget* dialog = gtk_dialog_new_with_buttons(title_text, nullptr, GTK_DIALOG_MODAL, "_Cancel",
                                                        GTK_RESPONSE_CANCEL, prompt_text, GTK_RESPONSE_ACCEPT, nullptr);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        gtk_window_set_default_size(GTK_WINDOW(dialog), 800, 600);
        GtkWidget* widget = gtk_file_chooser_widget_new(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
        gtk_container_set_border_width(GTK_CONTAINER(widget), 5);
        gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), widget, TRUE, TRUE, 0);
        gtk_widget_show(widget);
        // A name activated in the chooser (Return in its location field)
        // confirms, as the confirm button does.
        g_signal_connect_swapped(widget, "file-activated", G_CALLBACK(gtk_window_activate_default), dialog);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(widget);
        gtk_file_chooser_set_select_multiple(chooser, FALSE);
        gtk_file_chooser_set_create_folders(chooser, FALSE);
        gtk_file_chooser_set_show_hidden(chooser, FALSE);
        gtk_file_chooser_set_local_only(chooser, TRUE);
        gtk_file_chooser_set_extra_widget(chooser, gtk_label_new(message_text));
        gtk_file_chooser_set_current_folder(chooser, start_folder().c_str());

        // Our own reference keeps the widget valid if something destroys the
        // window while it runs (gtk_dialog_run then answers NONE).
        g_object_ref(dialog);
        Confirmation confirmation{chooser, std::nullopt, std::nullopt};
        g_signal_connect(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT), "activate",
                         G_CALLBACK(note_keyboard_confirm), &confirmation);
        // Connected before gtk_dialog_run connects its own handler, so this
        // one sees every response first.
        g_signal_connect(dialog, "response", G_CALLBACK(check_confirmation), &confirmation);
        const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
        DialogAnswer answer = ClosedOtherwise{};
        if (response == GTK_RESPONSE_ACCEPT && confirmation.choice) {
            answer = std::move(*confirmation.choice);
        } else {
            answer = answer_for(response);
        }
        gtk_widget_destroy(dialog);
        g_object_unref(dialog);
        return answer;
    }
};

}  // namespace

std::unique_ptr<FolderDialog> make_platform_dialog() { return std::make_unique<GtkFolderDialog>(); }

}  // namespace picker
