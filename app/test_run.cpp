// The test run of the registered settings and the poll for the runner's report.
#include "app/Utest3.h"

void TForm3::test_BtnClick() {}
void TForm3::Timer1Timer() {}
