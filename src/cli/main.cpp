// Placeholder entry point until the command-line front end is built.
int main() { return 2; }
