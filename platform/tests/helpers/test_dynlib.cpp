// A run-time library for the loader's tests.
extern "C" int pos_test_add(int a, int b) { return a + b; }
extern "C" const char* pos_test_name() { return "test library"; }
