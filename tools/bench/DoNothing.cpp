// The benchmark's floor for a console tool: a program that starts and ends.
// What unzip.exe costs beyond this is its own work.
int main() { return 0; }
