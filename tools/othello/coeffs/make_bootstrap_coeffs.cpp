// make-bootstrap-coeffs [OUTPUT]: writes the hand-set bootstrap coefficient file (default
// bootstrap-coeffs.bin in the current folder). The shipped data/coeffs2.bin is trained (tools/othello/train);
// the bootstrap values stay for the bench, the search tests and as the yardstick of a training run.
#include <cstdio>
#include <string>

#include "tools/othello/coeffs/bootstrap_coeffs.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        fprintf(stderr, "usage: make-bootstrap-coeffs [OUTPUT]\n");
        return 2;
    }
    std::string path = argc == 2 ? argv[1] : "bootstrap-coeffs.bin";
    std::vector<StoredStage> stages = BootstrapStages();
    std::string problem = WriteCoefficientFile(path, stages);
    if (!problem.empty()) {
        fprintf(stderr, "make-bootstrap-coeffs: %s\n", problem.c_str());
        return 1;
    }
    for (const StoredStage& stage : stages)
        printf("stage %d: values within +-%d (1/128 disc)\n", stage.stage, EvaluationBound(stage));
    printf("wrote %s\n", path.c_str());
    return 0;
}
