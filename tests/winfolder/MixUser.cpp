// A program linked against the later kktmix.dll, calling the function only that one exports.
extern "C" __declspec(dllimport) int kkt_mix_one();
extern "C" __declspec(dllimport) int kkt_mix_two();

int main() {
    return kkt_mix_one() + kkt_mix_two() == 3 ? 0 : 1;
}
