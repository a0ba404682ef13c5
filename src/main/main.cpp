#include "main/entry.h"

int main() {
    return tarvello::runTarvello();
}
