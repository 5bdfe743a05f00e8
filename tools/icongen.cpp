// Placeholder until the icon compiler lands: writes an empty icon file.
#include <fstream>
int main(int argc, char** argv) {
  if (argc != 3) return 1;
  std::ofstream out(argv[2], std::ios::binary);
  return out ? 0 : 1;
}
