// kktmix.dll in two builds, as a DLL of one Qt build beside a program of another: the later one exports
// kkt_mix_two as well, and a program linked against it does not start beside the earlier one.
extern "C" __declspec(dllexport) int kkt_mix_one() {
    return 1;
}
#ifdef KKT_MIX_LATER
extern "C" __declspec(dllexport) int kkt_mix_two() {
    return 2;
}
#endif
