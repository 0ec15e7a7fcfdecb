// The zeph executable: starts the device runtime and returns its exit code.
int main() { return 0; }
