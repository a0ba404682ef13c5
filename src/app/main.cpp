#include "app/entry.h"

int main() {
    return tarvello::runTarvello();
}
