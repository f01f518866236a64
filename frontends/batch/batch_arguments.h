// The command line of batch mode: options and names, read into a
// batch_request.
//
//     plyconv --batch [OPTION]... INPUT OUTBASE [INPUT OUTBASE]...
//     plyconv --batch [OPTION]... -o DIR INPUT...
//     plyconv --batch [OPTION]... INPUT.ply     (beside itself: INPUT without .ply)
//
// Options may stand anywhere among the names; "--" ends them, so that a
// name beginning with a dash is still a name after it. "-" alone is a name
// (standard input). Short options may be bundled (-qj2, -qo DIR), and an
// option's value may be joined to it (-j2, -oDIR, --jobs=2,
// --output-dir=DIR) or follow it. Of -q and -v the last given counts.
// -h/--help and -V/--version end the
// reading where they stand: an error before them is still reported.
//
// This reading only takes the words apart; what the names mean for the
// files (folders, extensions, the guards on OUTBASE) is batch_outputs.h's.
#pragma once

#include <string>
#include <vector>

struct batch_pair {
    std::string input;       // INPUT, as given
    std::string output_base; // OUTBASE: as given, then as batch_outputs_resolve makes it
};

// What a batch command asks for.
struct batch_request {
    std::vector<batch_pair> pairs; // in the order given; the OUTBASEs empty with -o
    int jobs = 1;                  // files converted at once (-j), 1 to batch_most_jobs
    bool quiet = false;            // -q: nothing for a file that converts
    bool verbose = false;          // -v: each file's console rows instead of its one line
    std::string log;               // --log FILE: a JSON line per input added to FILE ("-": standard output); "" none
    std::string output_dir;        // -o DIR: every name an INPUT converted into DIR; "" without -o
    std::string formats;           // --formats LIST: the formats written, checked; "" for all
    bool no_colours = false;       // --no-colours: no lists of colours and normals in the outputs
    int decimals = 4;              // --decimals N: the decimals of the .wrl and .iv coordinates, 0 to 9
    bool help = false;             // -h: print the usage and do nothing else
    bool version = false;          // -V: print the version and do nothing else
};

inline constexpr int batch_most_jobs = 1024;

// Reads the arguments of batch mode (those after the program name, --batch
// left out). On a usage error returns false and puts into complaint one
// line that says what is wrong (without "plyconv: " and without a line
// end). With help or version set the rest is not read.
bool batch_arguments_read(int count, char** arguments, batch_request* request, std::string* complaint);
