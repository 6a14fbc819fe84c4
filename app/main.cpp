// Program entry. The renderer and the Qt platform services come next.
int main() { return 0; }
