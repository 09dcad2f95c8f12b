// Holds the compiled resources of the programs.
int frumentoResourcesLinked() { return 1; }
