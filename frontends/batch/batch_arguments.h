// The command line of batch mode: options, then pairs of an input file and
// an output base.
//
//     plyconv --batch [-q] [-j N] [--no-colours] INPUT.ply OUTBASE [INPUT.ply OUTBASE ...]
//
// Options come before the first pair. Only the exact texts -q, -j, -jN,
// --no-colours and -- are options there ("--" ends them); any other
// argument is a name, so that a name beginning with a dash still reaches
// the converter.
#pragma once

#include <string>
#include <vector>

struct batch_pair {
    std::string input;       // INPUT.ply, as given
    std::string output_base; // OUTBASE, as given
};

struct batch_request {
    std::vector<batch_pair> pairs; // in the order given; at least one
    int jobs = 1;                  // files converted at once (-j), 1 to batch_most_jobs
    bool quiet = false;            // -q: only a line for each file that fails
    bool options_given = false;    // -q or -j was given
    bool no_colours = false;       // --no-colours: no lists of colours and normals in the outputs
};

inline constexpr int batch_most_jobs = 1024;

// Reads the arguments that follow --batch. On a usage error returns false
// and puts into complaint one line that says what is wrong (no line end);
// names are checked with line_input_typed_unchanged, as a lone batch run
// checks its two.
bool batch_arguments_read(int count, char** arguments, batch_request* request, std::string* complaint);
