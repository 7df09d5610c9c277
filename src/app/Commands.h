// The command line: play, --headless, check-scene, save show.
#pragma once

namespace fp {
int RunMain(int argc, char** argv);
}
