// The words a report adds for the failure kinds whose runtime error does
// not say why.
#include "runtime/files/handle_os.h"

const char* handle_status_cause(handle_status status) {
    switch (status) {
    case handle_is_directory:
        return "it is a folder, not a file";
    case handle_name_too_long:
        return "the name is too long for the system";
    case handle_no_space:
        return "no space left on the device";
    case handle_too_large:
        return "the file size limit is reached";
    default:
        return nullptr;
    }
}
