// The link check of one library: linked with every object of the library
// and only the libraries the library itself links, so that a call from it
// into a folder above it fails to link. Never run.
int main() { return 0; }
