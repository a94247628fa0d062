// A program that imports a function of a system DLL by its number alone (shell32.dll, 680, through an
// import library of ours): the Windows 7 import check cannot tell the age of such a function and must
// say so. The program is only read, never run.
extern "C" int kkt_by_number();

int main() {
    return kkt_by_number();
}
