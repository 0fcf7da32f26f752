#pragma once

// The best candidate of every generation of a running search, listed as "generation: score".
// The search's thread keeps each one as it reports its generation; the dialog's thread lists
// what has been kept since it last looked.

#include <QListWidget>

#include <mutex>
#include <vector>

class OptimizeKeptList : public QListWidget {
  public:
    explicit OptimizeKeptList(QWidget* parent = nullptr);

    // From the search's thread.
    void Keep(int generation, double score, std::vector<double> x);
    // Empties the list and what it keeps, before a search starts.
    void Forget();
    // Adds a row for every generation kept since the last call.
    void ListNew();

    // The selected generation's vector, or null when none is selected.
    const std::vector<double>* Selected() const;
    // The score of the generation in `row`; not a number for no such row.
    double Score(int row) const;

    struct Kept {
        int generation = 0;
        double score = 0;
        std::vector<double> x;
    };
    // A copy of every generation kept so far, listed or not.
    std::vector<Kept> KeptSoFar() const;

  private:
    mutable std::mutex lock_;
    std::vector<Kept> kept_; // appended to only: a vector handed out stays where it is read
};
